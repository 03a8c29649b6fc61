#pragma once
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/commands.h"
#include "build/compilecommand.h"
#include "diagnostics/diagnostic.h"
#include "run/runplan.h"
#include "settings/profile.h"
#include "settings/settings.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolButton;
class TAboutBox;
class TCompileOptForm;
class TEditorOptionsForm;
class TFindDialog;
class TGoToLineForm;
class TInteractions;
class TReplaceDialog;
class TDiagnosticList;
class TDiskWatch;
class TMarkRegistry;
class TCompilerHelper;
class TDocumentWindow;
class TMDIChild;
class Prompts;

// The frame: menus, tool bar, status bar and the MDI area every editor and
// output window lives in. Every command of the program is one of its handlers.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    TMainForm(Prompts &prompts, QStringList arguments, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Opens a document window captioned `fileName`, with the file's text when
    // `loadFromDisk`; a file that cannot be read is reported and the window stays.
    void OpenEditor(const QString &fileName, bool loadFromDisk);
    // Takes the user to a message's place: the editor window whose caption
    // names its file becomes active (the file is opened as File Open opens
    // one when no window has it), the caret at the line and column, the
    // line in the middle of the view.
    // When the window is opened for it, it gets the marks of the messages in
    // `from` that point into its file.
    void GoToSource(const kestova::Diagnostic &message, TDiagnosticList *from = nullptr);
    TDocumentWindow *ActiveDocument() const;
    TMDIChild *ActiveEditor() const;
    // Most recently activated first.
    QList<TDocumentWindow *> Documents() const;

    // The file the last-file entry of the next start will name.
    const QString &lastFile() const { return LastFile; }
    // The font later documents get.
    const QFont &editorFont() const { return EditorFont; }

    // The desktop session is ending: documents are asked about as Exit asks
    // them when the desktop lets us ask, and the settings are saved. Returns
    // false when the user refused, so the logout can be cancelled.
    bool SessionEnding(bool mayAsk);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    using Handler = void (TMainForm::*)();
    // The handler of every command of the menu table.
    static Handler handler(kestova::Command command);
    void runCommand(kestova::Command command);

    void createMenus();
    void createSpeedPanel();
    // The File menu's "Recent Files", filled from the recent list.
    void fillRecentMenu();
    void noteRecent(const QString &fileName);
    // The editor windows open at the last Exit, each at its caret line.
    void reopenSession();
    // Tells in the status bar how a search or a replacement went.
    void tellSearch(bool found, const QString &find);
    void fillWindowList();
    void arrangeIcons(int bottom);
    void centreOnScreen();
    void loadSettings();
    void addChild(TDocumentWindow *child);
    void placeChild(QMdiSubWindow *child);
    void firstStart();
    void UpdateMenuItems();
    void HintToStatusBar(const QString &hint);

    // The last step of the first showing: opens the file named on the command line.
    void FormShow();
    void NewMenu();
    void SaveSettings();
    // Puts the frame's outer top left corner at `left`, `top`, or onto the
    // nearest screen when its title bar would be on none.
    void placeFrame(int left, int top);
    // The editor whose program F5 runs from the active window: an editor
    // itself, the editor a compile's or a run's window belongs to; none for
    // anything else.
    TMDIChild *programOfActiveWindow() const;
    // Puts what the settings file keeps into m_settings, without writing it.
    void storeSettings();
    // Asks each child whether it may close, as the close sequence does.
    bool childrenMayClose() const;
    kestova::CompileOptions compileOptions() const;

    // Command handlers.
    void FileNewItemClick();
    void FileOpenItemClick();
    void FileCloseItemClick();
    void FileSaveItemClick();
    void FileSaveAsItemClick();
    void FileExitItemClick();
    void FileOpenLastItemClick();
    void CutItemClick();
    void CopyItemClick();
    void PasteItemClick();
    void FontItemClick();
    void WindowCascadeItemClick();
    void WindowTileItemClick();
    void WindowArrangeItemClick();
    void WindowMinimizeItemClick();
    void HelpAboutItemClick();
    void JavaOptions1Click();
    void BrowserItemClick();
    void CompileItemClick();
    void CompileAllItemClick();
    void SearchItemClick();
    void ReplaceItemClick();
    void InterpreterItemClick();
    void NextErrorItemClick();
    void PreviousErrorItemClick();
    // The messages Next and Previous Error walk: the active output window's,
    // or those of the active editor's latest compile, or, for an editor that
    // has none, the messages walked last (a compile's messages may lead into
    // other files); none when there are none.
    TDiagnosticList *walkedMessages() const;
    void walkMessages(int direction);
    void RunInOutputWindowItemClick();
    void StopItemClick();
    // Shows the active source's Test Cases window and runs every case.
    void TestCasesItemClick();

    // Compiles the editor window's document as Compile does, or with
    // wholeProgram every Java file under its source root as Compile All
    // does, then calls afterSuccess once the compiler has ended with
    // success, afterFailure once it has ended otherwise. False when the
    // user cancelled at the question about saving. With `testJar`, the jar
    // is on javac's class path, as test classes need it.
    bool compile(TMDIChild *editor, std::function<void()> afterSuccess, std::function<void()> afterFailure = {},
                 bool wholeProgram = false, const std::string &testJar = {});
    // What a compile of `editor`'s program, whose source root is `root`,
    // saves first: with SaveBeforeCompile every changed editor window whose
    // file is under the root (never a NONAMEn), else the editor's own if the
    // user says so. False when the compile must not start: the user
    // cancelled, or kept another program's change to a file. A save that
    // fails throws its own message.
    bool saveBeforeCompiling(TMDIChild *editor, const std::string &root);
    // The changed editor windows whose files are under `root`, but for new
    // documents, most recently activated first.
    QList<TMDIChild *> changedProgramFiles(const std::string &root) const;
    // Whether the editor's class can run without a compile first: its text
    // saved, its class no older than its source, and, when the compile would
    // save the program's changed windows, none of them changed.
    bool runsAsCompiled(const TMDIChild *editor, const kestova::RunPlan &plan) const;
    kestova::RunSettings runSettings(const TMDIChild *editor) const;
    kestova::RunPlan runPlan(const TMDIChild *editor) const;
    // Starts the editor window's class in a new output window.
    void startRun(TMDIChild *editor);
    void UndoItemClick();
    void RedoItemClick();
    void SelectAllItemClick();
    void GoToLineItemClick();
    void FindNextItemClick();
    void EditorOptionsItemClick();
    // Compiles the tests of the active file, or of its program, with the
    // JUnit jar, and shows what the launcher found in a Tests window.
    void RunTestsItemClick();
    // Shows the one Interactions window, making it the first time.
    void InteractionsItemClick();

    // The editor options given to an editor window, or to all of them.
    void applyEditorSettings(TMDIChild &child) const;
    void applyEditorSettings() const;
    // A Java file is open: the compiler's helper starts for it, if it is not up.
    void prepareCompiler(const TMDIChild &editor);
    // The compile of an editor's file as the Java options give it now; none
    // when the window holds no Java source.
    std::optional<kestova::CompileCommand> compileCommandOf(const TMDIChild &editor) const;
    // The editor's Java text is checked while it is typed.
    void checkWhileTyping(TMDIChild *editor);

    QString LastFile;
    QString StartupFile;
    bool IniFound = false;
    std::unique_ptr<kestova::ProfileFile> IniFile;
    kestova::SettingValues m_settings; // as last read or written
    QFont EditorFont;

    QMdiArea *MdiArea;
    TCompileOptForm *CompileOptForm;
    TAboutBox *AboutBox;
    TFindDialog *FindDialog1;
    TReplaceDialog *ReplaceDialog1;
    TDiskWatch *DiskWatch;
    TMarkRegistry *MarkRegistry;
    // Compiles and checks go to it; started by the first Java file or compile.
    TCompilerHelper *CompilerHelper;
    TGoToLineForm *GoToLineForm;
    TEditorOptionsForm *EditorOptionsForm;

    Prompts &m_prompts;
    // Menu items and tool-bar buttons by object name, for the enabling rule.
    QHash<QString, QWidget *> m_buttons;
    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_menus;
    QList<QAction *> m_windowList; // the Window menu's entries for the open children
    QPointer<QMdiSubWindow> m_lastPlaced; // the child the next one cascades from
    bool m_shown = false;
    QPointer<TDiagnosticList> m_lastWalked; // the messages of the last go-to-source
    QMenu *m_recentMenu = nullptr;
    QString m_findTextTaken; // the find text the replace dialog took last
    QPointer<TInteractions> m_interactions;
};
