#pragma once
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "profile.h"

class QAction;
class QMdiArea;
class QMenu;
class QToolButton;
class TAboutBox;
class TCompileOptForm;
class TFindDialog;
class TReplaceDialog;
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

    // Fields the other windows and the tests read.
    QString LastFile;
    QString StartupFile;
    bool IniFound = false;
    std::unique_ptr<kestova::ProfileFile> IniFile;
    QFont EditorFont;

    QMdiArea *MdiArea;
    TCompileOptForm *CompileOptForm;
    TAboutBox *AboutBox;
    TFindDialog *FindDialog1;
    TReplaceDialog *ReplaceDialog1;

    // A menu item or a tool-bar button by the name the menu table gives it.
    QAction *Item(const QString &name) const;
    QToolButton *Button(const QString &name) const;
    QMenu *Menu(const QString &name) const;

    void OpenEditor(const QString &fileName, bool loadFromDisk);
    TDocumentWindow *ActiveDocument() const;
    TMDIChild *ActiveEditor() const;
    QList<TDocumentWindow *> Documents() const;

    // The last step of the first showing: opens the file named on the command line.
    void FormShow();
    void NewMenu();
    void SaveSettings();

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
    void SearchItemClick();
    void ReplaceItemClick();
    void InterpreterItemClick();

    // The desktop session is ending: documents are asked about as Exit asks
    // them when the desktop lets us ask, and the settings are saved. Returns
    // false when the user refused, so the logout can be cancelled.
    bool SessionEnding(bool mayAsk);

    void UpdateMenuItems();
    void HintToStatusBar(const QString &hint);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void createSpeedPanel();
    void bind(const QString &name, std::function<void()> handler);
    void fillWindowList();
    void arrangeIcons(int bottom);
    void centreOnScreen();
    void loadSettings();
    void addChild(TDocumentWindow *child);
    void loadOptions();
    void firstStart();

    Prompts &m_prompts;
    QHash<QString, QAction *> m_items;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QMenu *> m_menus;
    QList<QAction *> m_windowList; // the Window menu's entries for the open children
    bool m_shown = false;
};
