/*
 * Runs the main window: it builds menus and tool bar from the command tables, holds the documents
 * and output windows in an MDI area, and turns a command into a call of its handler under the
 * exception guard. Compiling and running go on after the handler has returned, so what follows
 * them is passed along as callbacks. The settings live in m_settings, are read after the first
 * show and are gathered again from the windows before they are written. UpdateMenuItems() has to
 * follow a change in what is open or running.
 */
#include "app/ui/Main.h"

#include "app/ui/About.h"
#include "editor/ui/Childwin.h"
#include "editor/ui/DocumentText.h"
#include "base/ui/ExceptionGuard.h"
#include "build/ui/Compopt.h"
#include "diagnostics/ui/DiagnosticList.h"
#include "diagnostics/ui/MarkRegistry.h"
#include "files/ui/DiskWatch.h"
#include "editor/ui/EditorOptions.h"
#include "editor/ui/GoToLine.h"
#include "search/ui/FindReplace.h"
#include "output/ui/JobLink.h"
#include "build/ui/compunit.h"
#include "run/runplan.h"
#include "run/ui/RunOutForm.h"
#include "testcases/testsettings.h"
#include "testcases/ui/TestCases.h"
#include "interactions/helper.h"
#include "interactions/ui/Interactions.h"
#include "unittests/junitrun.h"
#include "unittests/ui/TestsForm.h"
#include "checking/ui/EditorCheck.h"
#include "compiler/ui/CompilerHelper.h"
#include "base/ui/Pictures.h"
#include "base/ui/Prompts.h"
#include "editor/ui/RichEdit.h"
#include "app/commands.h"
#include "base/errors.h"
#include "files/caption.h"
#include "files/disksnapshot.h"
#include "files/savefile.h"
#include "files/ui/FileName.h"
#include "editor/editorsettings.h"
#include "base/filefilter.h"
#include "app/placement.h"
#include "run/outsideprograms.h"
#include "colouring/language.h"
#include "files/sessionlists.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What changes the window's text; null without a window or for a text that
// is only read.
ITextEdits *editsOf(TDocumentWindow *window)
{
    return window ? window->ShownText().Edits() : nullptr;
}

} // namespace

// The order of the steps matters: the dialogs exist before the connections that capture them, and
// the menus, buttons and MDI area before UpdateMenuItems() uses them. The settings file is only
// located here. Reading it, or asking for the compiler path when it is absent, waits for
// FormShow(), when the frame is on the screen.
TMainForm::TMainForm(Prompts &prompts, QStringList arguments, QWidget *parent)
    : QMainWindow(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("MainForm"));
    // The task-bar text: the caption with the application title beside it.
    setWindowTitle(QStringLiteral("Kestova - Write it, compile it, run it \u2014 ") + applicationTitle);
    setWindowIcon(pictureIcon(QStringLiteral("kestova")));
    QFont formFont(QStringLiteral("MS Sans Serif"), 8);
    setFont(formFont);
    resize(533, 297);

    createMenus(); // before the tool bar, whose buttons borrow the items' words
    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createSpeedPanel();
    // createSpeedPanel() made the panel a child of this window, so it can be found by name; the
    // layout then moves it under `centre`.
    layout->addWidget(findChild<QWidget *>(QStringLiteral("SpeedPanel")));
    MdiArea = new QMdiArea(centre);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    layout->addWidget(MdiArea, 1);
    setCentralWidget(centre);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setFont(formFont);
    statusBar()->setFixedHeight(19);
    statusBar()->setSizeGripEnabled(false);

    CompileOptForm = new TCompileOptForm(m_prompts, this);
    AboutBox = new TAboutBox(this);
    FindDialog1 = new TFindDialog(this);
    ReplaceDialog1 = new TReplaceDialog(this);
    GoToLineForm = new TGoToLineForm(this);
    EditorOptionsForm = new TEditorOptionsForm(m_prompts, this);
    // Every press acts on whichever window is the active child at that moment.
    for (TSearchDialog *dialog : {static_cast<TSearchDialog *>(FindDialog1), static_cast<TSearchDialog *>(ReplaceDialog1)})
        connect(dialog, &TSearchDialog::findNext, this, [this, dialog] {
            ::runCommand(m_prompts, [this, dialog] {
                tellSearch(FindStep(ActiveDocument(), dialog->FindText(), dialog->MatchCase(), m_prompts),
                           dialog->FindText());
            });
        });
    connect(ReplaceDialog1, &TReplaceDialog::replace, this, [this](bool all) {
        ::runCommand(m_prompts, [this, all] {
            // The result has three cases: above zero it is shown as a count, zero is told as not
            // found, and a negative one leaves the status bar alone.
            const int replaced = ReplaceStep(ActiveDocument(), ReplaceDialog1->FindText(),
                                             ReplaceDialog1->ReplaceText(), ReplaceDialog1->MatchCase(), all, m_prompts);
            if (replaced > 0)
                statusBar()->showMessage(QStringLiteral("%1 replaced").arg(replaced));
            else if (replaced == 0)
                tellSearch(false, ReplaceDialog1->FindText());
        });
    });

    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::UpdateMenuItems);
    // Files changed by other programs are dealt with when the user comes
    // back to a window, after the activation has run its course.
    DiskWatch = new TDiskWatch(m_prompts, this);
    DiskWatch->setObjectName(QStringLiteral("DiskWatch"));
    MarkRegistry = new TMarkRegistry(this);
    CompilerHelper = new TCompilerHelper(this);
    // Holds the watcher, not the frame: activations still arrive while the
    // frame is being taken apart, and the connection ends with the watcher.
    const auto checkLater = [watch = DiskWatch] { QTimer::singleShot(0, watch, &TDiskWatch::Check); };
    connect(MdiArea, &QMdiArea::subWindowActivated, DiskWatch, checkLater);
    connect(qApp, &QGuiApplication::applicationStateChanged, DiskWatch, [checkLater](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            checkLater();
    });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        // Questions are asked only if the session manager allows them, and a refusal by the user
        // cancels the end of the session. release() gives up the right to ask, so that other
        // programs get their turn.
        if (!SessionEnding(manager.allowsInteraction()))
            manager.cancel();
        manager.release();
    });
    EditorFont = QFont(QStringLiteral("MS Sans Serif"), 8);
    IniFile = std::make_unique<kestova::ProfileFile>(kestova::settingsFilePath());
    // Noted before anything can write the file. FormShow() goes by it to choose between loading
    // and the first-start question, and reopens no files when it is false.
    IniFound = IniFile->exists();
    if (arguments.size() > 1)
        StartupFile = arguments.at(1);
    UpdateMenuItems();
}

TMainForm::~TMainForm()
{
    // The members of this class are gone before the QWidget part deletes the MDI area, which may
    // still send activations while its windows go. Without this cut UpdateMenuItems() would then
    // work on destroyed maps.
    disconnect(MdiArea, nullptr, this, nullptr);
}

void TMainForm::createMenus()
{
    // Each row becomes an action, kept in m_items under its object name, by which the rest of the
    // class finds it again. A separator goes through the same steps but has no command, so nothing
    // is connected to it.
    for (const auto &menuDef : kestova::mainMenu()) {
        QMenu *menu = menuBar()->addMenu(qs(menuDef.caption));
        menu->setObjectName(qs(menuDef.name));
        menu->menuAction()->setObjectName(qs(menuDef.name));
        menu->menuAction()->setStatusTip(qs(menuDef.hint));
        menu->setToolTipsVisible(false);
        m_menus.insert(qs(menuDef.name), menu);
        for (const auto &itemDef : menuDef.items) {
            QAction *action = itemDef.caption == "-" ? menu->addSeparator() : menu->addAction(qs(itemDef.caption));
            action->setObjectName(qs(itemDef.name));
            action->setStatusTip(qs(kestova::hintLongPart(itemDef.hint)));
            m_items.insert(qs(itemDef.name), action);
            // The list is split at "; ": "Ctrl+F9; F9" gives two shortcuts, an empty text none.
            action->setShortcuts(QKeySequence::listFromString(qs(itemDef.shortcut)));
            if (const auto command = itemDef.command)
                connect(action, &QAction::triggered, this, [this, command = *command] { runCommand(command); });
        }
    }
    // The list of windows is built afresh each time the menu opens, so opening or closing a child
    // need not keep it in step.
    connect(m_menus.value(QStringLiteral("Window1")), &QMenu::aboutToShow, this, &TMainForm::fillWindowList);
    // After the File menu's own items, and after the last-file entry that
    // the settings may add among them.
    QMenu *file = m_menus.value(QStringLiteral("File1"));
    file->addSeparator();
    m_recentMenu = file->addMenu(QStringLiteral("Recent Files"));
    m_recentMenu->setObjectName(QStringLiteral("RecentFilesMenu"));
    m_recentMenu->menuAction()->setObjectName(QStringLiteral("RecentFilesMenu"));
    m_recentMenu->menuAction()->setStatusTip(QStringLiteral("Open a file opened lately"));
    // The settings are not read yet; loadSettings() fills this menu again once they are.
    fillRecentMenu();
}

void TMainForm::fillRecentMenu()
{
    m_recentMenu->clear();
    // The list is kept as one text in the settings and taken apart anew on each call, so whoever
    // changes that text must call this function afterwards. An empty list greys out the menu.
    const auto recent = kestova::recentFiles(m_settings.text(kestova::Setting::RecentFiles));
    m_recentMenu->setEnabled(!recent.empty());
    for (const std::string &name : recent) {
        const QString fileName = qFileName(name);
        // A single ampersand would mark an access key: A&B.java would show as AB.java with the B
        // underlined.
        QAction *entry = m_recentMenu->addAction(QString(fileName).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(entry, &QAction::triggered, this, [this, fileName] {
            ::runCommand(m_prompts, [this, fileName] {
                // The file may have gone since it was listed. It is then named in the status bar,
                // no empty window opens, and its entry stays in the menu.
                if (!QFileInfo::exists(fileName)) {
                    statusBar()->showMessage(QStringLiteral("Not opened, no longer there: ") + fileName);
                    return;
                }
                OpenEditor(fileName, true);
                if (TDocumentWindow *active = ActiveDocument())
                    LastFile = active->Caption();
            });
        });
    }
}

void TMainForm::noteRecent(const QString &fileName)
{
    // Stored as an absolute path, so that the entry still means the same file when the program
    // starts in another folder.
    const std::string name = fileNameBytes(QFileInfo(fileName).absoluteFilePath());
    m_settings.set(kestova::Setting::RecentFiles,
                   kestova::recentText(kestova::withRecent(
                       kestova::recentFiles(m_settings.text(kestova::Setting::RecentFiles)), name)));
    fillRecentMenu();
}

void TMainForm::tellSearch(bool found, const QString &find)
{
    // A hit clears what an earlier miss left in the status bar. A miss is told only when there was
    // a text to find and a window to search.
    if (found)
        statusBar()->clearMessage();
    else if (!find.isEmpty() && ActiveDocument())
        statusBar()->showMessage(QStringLiteral("Not found after the caret: Ctrl+Home and F3 to search from the top"));
}

// Gives each button the place and width of its table row, without a layout. Tooltip and accessible
// name come from the button's own hint, the accessible description from the menu item of the same
// command, which is why createMenus() and its table belong with this one.
void TMainForm::createSpeedPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("SpeedPanel"));
    panel->setAccessibleName(QStringLiteral("Tool bar"));
    panel->setFixedHeight(30);
    for (const auto &def : kestova::toolBar()) {
        auto *button = new QToolButton(panel);
        button->setObjectName(qs(def.name));
        button->setAutoRaise(true);
        button->setGeometry(def.left, 2, def.width, 25);
        button->setIcon(pictureIcon(qs(def.picture)));
        button->setIconSize({20, 20});
        button->setToolTip(qs(kestova::hintShortPart(def.hint)));
        button->setStatusTip(qs(kestova::hintLongPart(def.hint)));
        button->setAccessibleName(qs(kestova::hintShortPart(def.hint)));
        // What the command does, in its menu item's words.
        button->setAccessibleDescription(qs(kestova::hintLongPart(kestova::menuItemOf(def.command).hint)));
        // A click leaves the keyboard focus where it was, so that typing goes on in the editor
        // after a press on Save.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, command = def.command] { runCommand(command); });
        m_buttons.insert(qs(def.name), button);
    }
}

TMainForm::Handler TMainForm::handler(kestova::Command command)
{
    using kestova::Command;
    // No default: the compiler names any command left without a handler.
    switch (command) {
    case Command::FileNew: return &TMainForm::FileNewItemClick;
    case Command::FileOpen: return &TMainForm::FileOpenItemClick;
    case Command::FileClose: return &TMainForm::FileCloseItemClick;
    case Command::FileSave: return &TMainForm::FileSaveItemClick;
    case Command::FileSaveAs: return &TMainForm::FileSaveAsItemClick;
    case Command::FileExit: return &TMainForm::FileExitItemClick;
    case Command::Cut: return &TMainForm::CutItemClick;
    case Command::Copy: return &TMainForm::CopyItemClick;
    case Command::Paste: return &TMainForm::PasteItemClick;
    case Command::Search: return &TMainForm::SearchItemClick;
    case Command::Replace: return &TMainForm::ReplaceItemClick;
    case Command::Font: return &TMainForm::FontItemClick;
    case Command::Compile: return &TMainForm::CompileItemClick;
    case Command::JavaOptions: return &TMainForm::JavaOptions1Click;
    case Command::Browser: return &TMainForm::BrowserItemClick;
    case Command::Interpreter: return &TMainForm::InterpreterItemClick;
    case Command::WindowCascade: return &TMainForm::WindowCascadeItemClick;
    case Command::WindowTile: return &TMainForm::WindowTileItemClick;
    case Command::WindowArrange: return &TMainForm::WindowArrangeItemClick;
    case Command::WindowMinimize: return &TMainForm::WindowMinimizeItemClick;
    case Command::HelpAbout: return &TMainForm::HelpAboutItemClick;
    case Command::NextError: return &TMainForm::NextErrorItemClick;
    case Command::PreviousError: return &TMainForm::PreviousErrorItemClick;
    case Command::RunInOutputWindow: return &TMainForm::RunInOutputWindowItemClick;
    case Command::Stop: return &TMainForm::StopItemClick;
    case Command::Undo: return &TMainForm::UndoItemClick;
    case Command::Redo: return &TMainForm::RedoItemClick;
    case Command::SelectAll: return &TMainForm::SelectAllItemClick;
    case Command::GoToLine: return &TMainForm::GoToLineItemClick;
    case Command::FindNext: return &TMainForm::FindNextItemClick;
    case Command::EditorOptions: return &TMainForm::EditorOptionsItemClick;
    case Command::TestCases: return &TMainForm::TestCasesItemClick;
    case Command::Interactions: return &TMainForm::InteractionsItemClick;
    case Command::CompileAll: return &TMainForm::CompileAllItemClick;
    case Command::RunTests: return &TMainForm::RunTestsItemClick;
    }
    // Reached only by a value that is none of the enumerators, such as a number cast to Command.
    throw std::logic_error("a command without a handler");
}

// Menu actions and tool buttons both end here. The handler is looked up inside the guarded call,
// so an exception from handler() itself falls under the guard too.
void TMainForm::runCommand(kestova::Command command)
{
    // A disabled item or button never reaches here, as a user could not reach it.
    ::runCommand(m_prompts, [this, command] { (this->*handler(command))(); });
}

QList<TDocumentWindow *> TMainForm::Documents() const
{
    // Most recently activated first.
    QList<TDocumentWindow *> documents;
    // Qt lists the window activated last at the end, hence the walk from the back. Callers rely on
    // this order: the first editor in the result is the one used last. Hidden windows are left
    // out.
    const auto windows = MdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (auto *document = qobject_cast<TDocumentWindow *>(*it); document && !document->isHidden())
            documents.append(document);
    return documents;
}

TDocumentWindow *TMainForm::ActiveDocument() const
{
    // The current child stays current while a modeless dialog has the focus.
    return qobject_cast<TDocumentWindow *>(MdiArea->currentSubWindow());
}

// Null also while an output, test or interactions window is active, so a caller has to expect null
// even when editors are open.
TMDIChild *TMainForm::ActiveEditor() const
{
    return qobject_cast<TMDIChild *>(MdiArea->currentSubWindow());
}

bool TMainForm::event(QEvent *event)
{
    // Menus and buttons send their hints as events. Returning true keeps the base class from
    // handling the same event again.
    if (event->type() == QEvent::StatusTip) {
        HintToStatusBar(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::HintToStatusBar(const QString &hint)
{
    // An empty hint, as Qt sends when the pointer leaves an item, clears the line.
    statusBar()->showMessage(hint);
}

// Works out the states from the windows as they are now and keeps none of its own, so it may be
// called at any time and repeatedly. It is called after a child is activated or destroyed, when
// runs and compiles change state, and when a message list reports that it can be walked.
void TMainForm::UpdateMenuItems()
{
    const bool any = !Documents().isEmpty();
    for (const auto name : kestova::childDependentCommands()) {
        if (QAction *item = m_items.value(qs(name)))
            item->setEnabled(any);
        else
            m_buttons.value(qs(name))->setEnabled(any);
    }
    // For an active editor this list belongs to one of its output windows, not to the editor. Both
    // a missing list and an empty one disable the two items.
    const TDiagnosticList *messages = walkedMessages();
    const bool walkable = messages && messages->Count() > 0;
    m_items.value(QStringLiteral("NextErrorItem"))->setEnabled(walkable);
    m_items.value(QStringLiteral("PreviousErrorItem"))->setEnabled(walkable);
    // Run in Output Window follows Interpreter; Stop, what the active output
    // window runs.
    m_items.value(QStringLiteral("RunInOutputWindowItem"))->setEnabled(any);
    m_buttons.value(QStringLiteral("RunBtn"))->setEnabled(any);
    const auto *output = qobject_cast<TOutputWindow *>(ActiveDocument());
    const auto *tests = qobject_cast<TTestCasesForm *>(ActiveDocument());
    const auto *interactions = qobject_cast<TInteractions *>(ActiveDocument());
    m_items.value(QStringLiteral("StopItem"))
        ->setEnabled((output && output->Running()) || (tests && tests->Running()) ||
                     (interactions && interactions->Running()));
    m_items.value(QStringLiteral("TestCasesItem"))->setEnabled(any);
    m_items.value(QStringLiteral("CompileAllItem"))->setEnabled(any);
    m_items.value(QStringLiteral("RunTestsItem"))->setEnabled(any);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events come again after the window was hidden, but the start-up work must run once
    // only.
    if (m_shown)
        return;
    m_shown = true;
    centreOnScreen();
    // Queued rather than called, so that the frame is shown before a dialog or the loading of a
    // file can hold it up.
    QMetaObject::invokeMethod(this, [this] { ::runCommand(m_prompts, [this] { FormShow(); }); }, Qt::QueuedConnection);
}

void TMainForm::centreOnScreen()
{
    if (const QScreen *screen = this->screen()) {
        // The outer frame is centred, and move() takes the outer corner too. A frame of 533 x 297
        // on a free screen area of 1920 x 1080 at 0, 0 gets its corner at 693, 391. loadSettings()
        // may move it again to its saved place.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The settings come first, since the font and editor options of the files opened below depend on
// them. The file named on the command line follows, then the files of the last session if the user
// wants them back. Without a settings file there is no such session, and the function ends early.
void TMainForm::FormShow()
{
    if (IniFound)
        loadSettings();
    else
        firstStart();
    TDocumentWindow *started = nullptr;
    if (!StartupFile.isEmpty()) {
        OpenEditor(StartupFile, true);
        StartupFile.clear();
        if ((started = ActiveDocument()))
            LastFile = started->Caption();
    }
    if (!IniFound || !kestova::editorSettingsFrom(m_settings).reopenFiles)
        return;
    reopenSession();
    // The file the user named stays the one in front.
    if (started)
        MdiArea->setActiveSubWindow(started);
}

void TMainForm::reopenSession()
{
    // OpenEditor() puts a file on the recent list once it is loaded. The list as it stands now is
    // kept here, to be put back after the loop.
    const std::string recent = m_settings.text(kestova::Setting::RecentFiles);
    QStringList gone;
    for (const kestova::SessionFile &file : kestova::sessionFiles(m_settings.text(kestova::Setting::SessionFiles))) {
        const QString fileName = qFileName(file.path);
        // A file that has gone is skipped and named at the end, so that one lost file does not
        // keep the others closed.
        if (!QFileInfo(fileName).isFile()) {
            gone << fileName;
            continue;
        }
        if (MarkRegistry->EditorOf(fileName))
            continue; // the start-up file
        OpenEditor(fileName, true);
        // OpenEditor() leaves its new window active, so this is the editor of the file just
        // opened, even if its load failed.
        TRichEdit *edit = ActiveEditor()->RichEdit1;
        // The caret can go to its line only when the text is there. For a file still loading the
        // jump waits for LoadFinished, and the single-shot connection keeps a later load in the
        // same window from moving the caret again.
        if (edit->Loading())
            connect(edit, &TRichEdit::LoadFinished, edit, [edit, line = file.line] { edit->GoToPlace(line, 1); },
                    Qt::SingleShotConnection);
        else
            edit->GoToPlace(file.line, 1);
    }
    // Windows opened again are no news to the recent list.
    m_settings.set(kestova::Setting::RecentFiles, recent);
    fillRecentMenu();
    if (!gone.isEmpty())
        statusBar()->showMessage(QStringLiteral("Not reopened, no longer there: ") + gone.join(QStringLiteral(", ")));
}

void TMainForm::loadSettings()
{
    using kestova::Setting;
    // Replaces the defaults held so far. Everything below reads from m_settings, so this has to
    // come first.
    m_settings = kestova::readSettings(*IniFile);
    CompileOptForm->Load(m_settings);
    CompilerHelper->SetEnabled(kestova::editorSettingsFrom(m_settings).residentCompiler);
    // An empty face name is never applied.
    if (const QString face = qFileName(m_settings.text(Setting::FontName)); !face.isEmpty())
        EditorFont.setFamily(face);
    // Without a usable size the 8 points set in the constructor stay.
    if (const int size = m_settings.integer(Setting::FontSize); size > 0)
        EditorFont.setPointSize(size);
    // The size is set before the place, because placeFrame() judges by the frame's width and
    // height whether it fits on a screen.
    resize(width(), m_settings.integer(Setting::Height));
    resize(m_settings.integer(Setting::Width), height());
    placeFrame(m_settings.integer(Setting::Left), m_settings.integer(Setting::Top));
    // LastFile must be known before NewMenu(), which adds no entry for an empty name.
    LastFile = qFileName(m_settings.text(Setting::LastFileName));
    NewMenu();
    fillRecentMenu();
}

void TMainForm::placeFrame(int left, int top)
{
    // Left and Top are the frame's outer place, as x() and y() give it back
    // at Exit. The frame's place is asked for as such: before the window
    // manager has told its frame's size, a move() would place the inside of
    // the frame there, and the window would creep up by its title bar at
    // every start.
    const QRect frame = frameGeometry();
    // Until the window manager has added its frame the difference is 0, and the style's height
    // stands in. With the inside at 130 and the frame at 100 the bar counts as 30 pixels, unless
    // the style asks for more.
    const int titleBar = std::max(geometry().top() - frame.top(), style()->pixelMetric(QStyle::PM_TitleBarHeight));
    std::vector<kestova::Place> screens;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect r = screen->availableGeometry();
        screens.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    // A title bar off every screen could not be taken to move the window back.
    constexpr int grip = 64;
    // Saved at 1900 with a width of 533, a frame shows only 20 pixels on a screen 1920 wide, fewer
    // than the grip of 64. With no other screen it is moved to 1920 - 533 = 1387.
    const auto placed =
        kestova::restoredFramePlace({left, top, frame.width(), frame.height()}, screens, titleBar, grip);
    if (QWindow *window = windowHandle())
        window->setFramePosition({placed.x, placed.y});
    else
        move(placed.x, placed.y);
}

void TMainForm::firstStart()
{
    m_prompts.message(QStringLiteral("TOLVANE.INI not found.\n\nPlease enter Java compiler path."));
    if (m_prompts.execModal(*CompileOptForm)) {
        // Writing at once creates the file whose absence brought up the question.
        SaveSettings();
        return;
    }
    // Cancel: the fields go back to what the (absent) file holds; the boxes
    // keep their ticks, since applying an empty switch text unticks nothing.
    m_settings = kestova::readSettings(*IniFile);
    CompileOptForm->Load(m_settings);
}

// Gathers the values, then writes them. closeEvent() calls the two halves apart, in order to hide
// the frame between them.
void TMainForm::SaveSettings()
{
    storeSettings();
    kestova::writeSettings(*IniFile, m_settings);
}

void TMainForm::storeSettings()
{
    using kestova::Setting;
    // Height and width are those of the inside, while x() and y() give the outer corner.
    // loadSettings() and placeFrame() put them back in the same sense, so the two pairs must not
    // be mixed.
    m_settings.set(Setting::Height, height());
    m_settings.set(Setting::Width, width());
    m_settings.set(Setting::Left, x());
    m_settings.set(Setting::Top, y());
    m_settings.set(Setting::FontName, EditorFont.family().toStdString());
    // A size of zero or less would be ignored at the next start.
    if (EditorFont.pointSize() > 0)
        m_settings.set(Setting::FontSize, EditorFont.pointSize());
    m_settings.set(Setting::LastFileName, fileNameBytes(LastFile));
    CompileOptForm->Store(m_settings);
    // The editor windows open now, the oldest first, so that the one used
    // last comes back in front.
    std::vector<kestova::SessionFile> open;
    const auto documents = Documents();
    // isFile() leaves out documents without a file on the disk, such as a new NONAME1. Of the
    // caret only the line is kept, so a reopened file starts at column 1 of it.
    for (auto it = documents.rbegin(); it != documents.rend(); ++it)
        if (const auto *editor = qobject_cast<const TMDIChild *>(*it); editor && QFileInfo(editor->Caption()).isFile())
            open.push_back({fileNameBytes(QFileInfo(editor->Caption()).absoluteFilePath()),
                            editor->RichEdit1->CaretLineColumn().first});
    m_settings.set(Setting::SessionFiles, kestova::sessionText(open));
}

void TMainForm::JavaOptions1Click()
{
    // Read before the dialog opens, since its fields hold the new path afterwards.
    const std::string compilerPath = CompileOptForm->Text(kestova::Setting::CompilerPath);
    if (!m_prompts.execModal(*CompileOptForm))
        return;
    // The helper runs the old JDK's compiler; the next Java file or compile starts one of the new.
    if (CompileOptForm->Text(kestova::Setting::CompilerPath) != compilerPath)
        CompilerHelper->End();
    SaveSettings();
}

void TMainForm::BrowserItemClick()
{
    // Only the file's name is handed over and nothing is saved first, so the browser shows the
    // page as it is on the disk.
    if (TMDIChild *editor = ActiveEditor())
        kestova::startBrowser(CompileOptForm->Text(kestova::Setting::Browser), fileNameBytes(editor->Caption()));
}

void TMainForm::InterpreterItemClick()
{
    if (TMDIChild *editor = ActiveEditor())
        kestova::startInterpreter(CompileOptForm->Text(kestova::Setting::Interpreter), fileNameBytes(editor->Caption()),
                                  CompileOptForm->Text(kestova::Setting::CompilerPath));
}

// Meant to be called once in a run, as loadSettings() does. A second call would add a second entry
// of the same object name, and FileOpenLastItemClick() opens the file of each entry it finds under
// that name.
void TMainForm::NewMenu()
{
    if (LastFile.isEmpty())
        return;
    QMenu *file = m_menus.value(QStringLiteral("File1"));
    const auto actions = file->actions();
    // Index 5 is the separator N1, after New, Open, Close, Save and Save As at 0 to 4. Both
    // actions go in front of it, which gives: Save As, separator, last file, N1, Exit.
    QAction *before = actions.value(kestova::lastFileMenuIndex);
    QAction *separator = new QAction(file);
    separator->setSeparator(true);
    file->insertAction(before, separator);
    QAction *entry = new QAction(QString(LastFile).replace(QLatin1Char('&'), QStringLiteral("&&")), file);
    entry->setObjectName(QStringLiteral("FileOpenLastItem"));
    file->insertAction(before, entry);
    connect(entry, &QAction::triggered, this, [this] { ::runCommand(m_prompts, [this] { FileOpenLastItemClick(); }); });
    // The entry keeps opening the file its caption names, even after LastFile moves on.
    entry->setData(LastFile);
}

void TMainForm::FileOpenLastItemClick()
{
    // The name is taken from the entry's data, because ampersands are doubled in its caption and
    // LastFile may have moved on.
    for (QAction *action : m_menus.value(QStringLiteral("File1"))->actions())
        if (action->objectName() == QLatin1String("FileOpenLastItem"))
            OpenEditor(action->data().toString(), true);
}

// Opens a window first and fills it afterwards, so the child is already the active one while its
// file loads. A small file is in when BeginLoad() returns true; a big one goes on loading and
// reports through LoadFinished. The same closing steps serve both ways. When a load fails the user
// gets a message and the window stays open, which callers such as GoToSource() rely on.
void TMainForm::OpenEditor(const QString &fileName, bool loadFromDisk)
{
    auto *child = new TMDIChild(m_prompts);
    child->SetCaption(fileName);
    applyEditorSettings(*child);
    DiskWatch->Follow(child);
    addChild(child);
    // A new document has no file, so there is nothing to clean up, no snapshot to keep and no
    // entry for the recent list. It still gets its marks and its check.
    if (!loadFromDisk) {
        MarkRegistry->Follow(child);
        checkWhileTyping(child);
        return;
    }
    // What a save that was killed left beside it goes first.
    const std::string bytes = fileNameBytes(fileName);
    kestova::removeStaleTemporaries(bytes);
    // The file as it is before the load, so a change made meanwhile is noticed.
    const auto seen = kestova::takeSnapshot(bytes);
    // The steps after the load: at once, or when a big file's load ends.
    const auto loaded = [this, child, fileName, seen](bool ok) {
        if (!ok) {
            m_prompts.message(QStringLiteral("Error opening:") + fileName);
            return;
        }
        child->RichEdit1->SetEditorFont(EditorFont);
        // Comes after the load and the font, so that neither leaves the document counted as
        // changed.
        child->RichEdit1->SetModified(false);
        child->NoteFileState(seen);
        noteRecent(fileName);
        prepareCompiler(*child);
    };
    connect(child->RichEdit1, &TRichEdit::LoadFinished, this, loaded);
    // A name that is no regular file is told with the reason. Any other failure takes the same
    // path as a load that fails later, with the plain message.
    try {
        if (child->RichEdit1->BeginLoad(fileName))
            loaded(true);
    } catch (const kestova::NotRegularFileError &e) {
        m_prompts.message(QStringLiteral("Error opening:") + fileName + QLatin1Char('\n') + qs(e.what()));
    } catch (const std::exception &) {
        loaded(false);
    }
    MarkRegistry->Follow(child);
    checkWhileTyping(child);
}

// The way in for every child window, whether editor, output, tests or interactions. It connects
// the window's message list if there is one, gives the window its place, shows it and makes it
// active, so a caller may count on ActiveDocument() being the new child.
void TMainForm::addChild(TDocumentWindow *child)
{
    // Asked before the new window is added, while the old one is still active: next to a maximised
    // window the new one opens maximised too.
    const QMdiSubWindow *active = MdiArea->activeSubWindow();
    const bool maximized = active && active->isMaximized();
    MdiArea->addSubWindow(child);
    if (TDiagnosticList *messages = TDiagnosticList::Of(child)) {
        connect(messages, &TDiagnosticList::activated, this, [this, messages](int index) {
            // Remembered so that Next Error can go on in this list from an editor that has no
            // outputs of its own.
            m_lastWalked = messages;
            ::runCommand(m_prompts, [&] { GoToSource(messages->At(index), messages); });
        });
        connect(messages, &TDiagnosticList::walkable, this, &TMainForm::UpdateMenuItems);
    }
    // While destroyed() is sent, the window is still being taken apart. The timer puts the update
    // off to the next turn of the event loop, when the window no longer counts among the children.
    connect(child, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, &TMainForm::UpdateMenuItems); });
    placeChild(child);
    if (maximized)
        child->showMaximized();
    else
        child->show();
    MdiArea->setActiveSubWindow(child);
}

// Shows the place a message speaks of. A window that already has the file is brought forward,
// restored first if it is minimised; otherwise the file is opened and the new editor is offered
// the marks of `from`. A caller without a message list, such as the test results, leaves `from`
// out.
void TMainForm::GoToSource(const kestova::Diagnostic &message, TDiagnosticList *from)
{
    const QString fileName = qFileName(message.file);
    TDocumentWindow *editor = MarkRegistry->EditorOf(fileName);
    if (editor) {
        if (editor->isMinimized())
            editor->showNormal();
        MdiArea->setActiveSubWindow(editor);
    } else {
        OpenEditor(fileName, true);
        editor = ActiveEditor();
        LastFile = editor->Caption();
        if (from)
            MarkRegistry->Offer(editor, from);
    }
    editor->RichEdit1->ShowPlace(message.line, message.column);
    editor->RichEdit1->setFocus();
}

// Chooses the list that Next Error and Previous Error step through: a window's own, or for an
// editor that of one of its outputs, or the list walked last. UpdateMenuItems() and walkMessages()
// both ask here, so the items are enabled for the very list a press will walk.
TDiagnosticList *TMainForm::walkedMessages() const
{
    TDocumentWindow *active = ActiveDocument();
    if (auto *editor = qobject_cast<TMDIChild *>(active)) {
        // The editor's latest compile or run that has messages; when neither
        // has, the latest of the two.
        TDiagnosticList *fallback = nullptr;
        for (TOutputWindow *output : editor->LatestOutputs()) {
            TDiagnosticList *messages = TDiagnosticList::Of(output);
            if (messages && messages->Count() > 0)
                return messages;
            fallback = fallback ? fallback : messages;
        }
        return fallback ? fallback : m_lastWalked.data();
    }
    return active ? TDiagnosticList::Of(active) : nullptr;
}

void TMainForm::walkMessages(int direction)
{
    TDiagnosticList *messages = walkedMessages();
    // A missing list and a step that finds no further message both end as a negative index, and so
    // in the beep.
    const int index = messages ? messages->Step(direction) : -1;
    if (index < 0) {
        m_prompts.beep();
        return;
    }
    // Set before the jump, which makes an editor active. From there the next F8 may need it to
    // find this list again.
    m_lastWalked = messages;
    GoToSource(messages->At(index), messages);
}

void TMainForm::NextErrorItemClick()
{
    walkMessages(1);
}

void TMainForm::PreviousErrorItemClick()
{
    walkMessages(-1);
}

void TMainForm::placeChild(QMdiSubWindow *child)
{
    // Each new child a title bar's height down and right of the last one.
    std::optional<kestova::Place> last;
    // A minimised or maximised window has no place worth stepping on from, so the cascade then
    // starts again at the top left.
    if (m_lastPlaced && !m_lastPlaced->isMaximized() && !m_lastPlaced->isMinimized()) {
        const QRect r = m_lastPlaced->geometry();
        last = kestova::Place{r.x(), r.y(), r.width(), r.height()};
    }
    const QSize area = MdiArea->viewport()->size();
    // In an area of 800 x 600 a child is 693 x 520. With a title bar of 24 the children stand at
    // 0, 24, 48 and 72; at 96 the next would end at 96 + 520 = 616, below the area, so it goes
    // back to 0.
    const auto place = kestova::cascadePlace(area.width(), area.height(), last,
                                             child->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child));
    child->setGeometry(place.x, place.y, place.width, place.height);
    m_lastPlaced = child;
}

void TMainForm::UndoItemClick()
{
    if (ITextEdits *edits = editsOf(ActiveDocument()))
        edits->Undo();
}

void TMainForm::RedoItemClick()
{
    if (ITextEdits *edits = editsOf(ActiveDocument()))
        edits->Redo();
}

void TMainForm::SelectAllItemClick()
{
    // Needs no ITextEdits, so it also works in a window whose text is only read, as Copy does.
    if (TDocumentWindow *active = ActiveDocument())
        active->ShownText().SelectAll();
}

void TMainForm::GoToLineItemClick()
{
    TDocumentWindow *active = ActiveDocument();
    if (!active)
        return;
    IDocumentText &text = active->ShownText();
    // The dialog is made once and used for any window, so it is told the line count of this text
    // before each use.
    GoToLineForm->Prepare(text.LineCount());
    if (!m_prompts.execModal(*GoToLineForm))
        return;
    const kestova::LinePlace place = GoToLineForm->Place();
    text.GoToPlace(place.line, place.column);
    // After the dialog the focus goes back into the text, so that typing goes on at the new place.
    text.Widget().setFocus();
}

void TMainForm::FindNextItemClick()
{
    // Nothing to look for yet: ask for it, as Search does.
    if (FindDialog1->FindText().isEmpty())
        FindDialog1->Execute();
    else
        tellSearch(FindStep(ActiveDocument(), FindDialog1->FindText(), FindDialog1->MatchCase(), m_prompts),
                   FindDialog1->FindText());
}

void TMainForm::EditorOptionsItemClick()
{
    EditorOptionsForm->Load(m_settings);
    if (!m_prompts.execModal(*EditorOptionsForm))
        return;
    // Reached only when the dialog was accepted, so Cancel changes nothing. The new values go to
    // the open editors and the compiler helper at once and then into the file.
    EditorOptionsForm->Store(m_settings);
    applyEditorSettings();
    CompilerHelper->SetEnabled(kestova::editorSettingsFrom(m_settings).residentCompiler);
    SaveSettings();
}

void TMainForm::applyEditorSettings(TMDIChild &child) const
{
    const kestova::EditorSettings settings = kestova::editorSettingsFrom(m_settings);
    child.RichEdit1->SetHighlighting(settings.highlighting);
    child.RichEdit1->SetLineNumbers(settings.lineNumbers);
    child.RichEdit1->SetTabColumns(settings.tabWidth);
    child.RichEdit1->SetIndentWithTabs(settings.indentWithTabs);
    // OpenEditor() calls this before the window has its check, which is why null is normal here.
    // checkWhileTyping() hands over the setting when it attaches one.
    if (TEditorCheck *check = TEditorCheck::Of(&child))
        check->SetEnabled(settings.checkWhileTyping);
}

void TMainForm::applyEditorSettings() const
{
    for (TDocumentWindow *document : Documents())
        if (auto *editor = qobject_cast<TMDIChild *>(document))
            applyEditorSettings(*editor);
}

void TMainForm::SearchItemClick()
{
    FindDialog1->Execute();
}

void TMainForm::ReplaceItemClick()
{
    // What was last looked for is what is likely to be replaced.
    if (const QString find = FindDialog1->FindText(); !find.isEmpty() && find != m_findTextTaken) {
        // m_findTextTaken holds the text copied last. What the user then types into the replace
        // dialog stays, until something else is looked for.
        ReplaceDialog1->FindTextEdit->setText(find);
        m_findTextTaken = find;
    }
    ReplaceDialog1->Execute();
}

void TMainForm::CompileItemClick()
{
    TMDIChild *editor = ActiveEditor();
    if (!editor) {
        m_prompts.message(QStringLiteral("Nothing to compile!"));
        return;
    }
    compile(editor, {});
}

void TMainForm::CompileAllItemClick()
{
    TMDIChild *editor = ActiveEditor();
    if (!editor) {
        m_prompts.message(QStringLiteral("Nothing to compile!"));
        return;
    }
    compile(editor, {}, {}, true);
}

// Starts javac for the editor's file or, with `wholeProgram`, for the Java files under its source
// root, and does not wait for it. True means that a compile was started; when it ends, one of the
// two callbacks runs if this window still exists. False means that nothing was started, because
// the file is no Java source or was not saved. Neither callback runs then, so a caller that waits
// for one has to act on the false itself.
bool TMainForm::compile(TMDIChild *editor, std::function<void()> afterSuccess, std::function<void()> afterFailure,
                        bool wholeProgram, const std::string &testJar)
{
    editor->RefuseWhileLoading();
    if (!kestova::isJavaSource(editor->Caption().toStdString())) {
        m_prompts.message(QStringLiteral("Only Java sources can be compiled."));
        return false;
    }
    // The package line as the window holds it, saved or not.
    const std::string caption = fileNameBytes(editor->Caption());
    const kestova::SourceRoot root = kestova::sourceRootOf(caption, editor->RichEdit1->Bytes());
    // Comes before the old marks and the old output window go, so that a Cancel leaves both as
    // they were.
    if (!saveBeforeCompiling(editor, root.root))
        return false;
    // The marks of this file go, and those its previous compile left in others.
    TCompOutForm *previousOutput = editor->Latest<TCompOutForm>();
    // The messages belong to the previous output window, so their marks are withdrawn before that
    // window is closed.
    MarkRegistry->Withdraw(editor, previousOutput ? previousOutput->Diagnostics : nullptr);
    if (previousOutput)
        previousOutput->close();

    kestova::CompileOptions options = compileOptions();
    // Tests need the JUnit jar to compile. It is added to this compile's own copy of the options,
    // and the Class Path field stays as it is.
    if (!testJar.empty())
        options.classPath = kestova::compileClassPath(options.classPath, testJar);
    // Collected here and shown further down, once the output window exists.
    std::vector<std::string> notes;
    if (!root.note.empty())
        notes.push_back(root.note);
    kestova::CompileCommand command;
    std::vector<std::string> programFiles; // absolute, as the walk gives them
    if (wholeProgram) {
        kestova::JavaFiles program = kestova::javaFilesUnder(root.root, options.directoryPath);
        if (program.more)
            notes.push_back(kestova::moreJavaFilesText(root.root));
        if (program.walkCut)
            notes.push_back(kestova::walkCutText(root.root));
        // One encoding for all: the one the active file is shown in.
        command = kestova::compileAllCommand(options, root.root, program.files, QDir::currentPath().toStdString(),
                                             editor->RichEdit1->Encoding());
        // Moved only now, since compileAllCommand() above still reads the list. It serves to find
        // the open windows this compile covers.
        programFiles = std::move(program.files);
    } else {
        command = kestova::compileCommand(options, caption, root, QDir::currentPath().toStdString(),
                                          editor->RichEdit1->Encoding());
    }
    const QString sourceName = QString::fromStdString(command.shownName);
    // The callback runs long after this function has returned, when the frame or the editor may be
    // gone; the guarded pointers are null then. The argument file is removed before that test, so
    // it goes in either case.
    QPointer<TMainForm> self(this);
    QPointer<TMDIChild> target(editor);
    TCompOutForm *output = TCompOutForm::Start(
        m_prompts, editor, command.argv, command.workingDirectory,
        [self, target, afterSuccess, afterFailure, list = command.argumentFile](bool succeeded) {
            // javac has read the list of files long since.
            if (list)
                list->remove();
            if (!self)
                return;
            self->UpdateMenuItems();
            // A successful compile may have brought new classes, so an open Interactions window is
            // told the class path again.
            if (succeeded && self->m_interactions && target)
                self->m_interactions->ProgramCompiled(
                    kestova::interactionsClassPath(self->runSettings(target), std::string()));
            if (const auto &after = succeeded ? afterSuccess : afterFailure)
                ::runCommand(self->m_prompts, after);
        });
    // From here on Latest<TCompOutForm>() gives this window for the editor, which the next compile
    // uses to withdraw its marks and close it.
    editor->OutputStarted(output);
    // The compile's marks replace the checks' of every file it compiles.
    const auto compiles = [&](const TMDIChild *window) {
        if (window == editor)
            return true;
        // Made absolute and freed of "." and ".." to match the names from the walk:
        // /src/x/../A.java becomes /src/A.java. For a single file `programFiles` is empty, so only
        // the editor itself counts.
        const std::string name =
            std::filesystem::absolute(fileNameBytes(window->Caption())).lexically_normal().native();
        return std::ranges::find(programFiles, name) != programFiles.end();
    };
    for (TDocumentWindow *document : Documents())
        if (auto *window = qobject_cast<TMDIChild *>(document); window && compiles(window))
            if (TEditorCheck *check = TEditorCheck::Of(window))
                check->Compiling(output);
    output->SetCaption(QStringLiteral("Compiling ") + sourceName + QStringLiteral(" ..."));
    output->SourceName = sourceName;
    output->VerdictInBox = kestova::editorSettingsFrom(m_settings).verdictBox;
    output->SetCommandLine(QString::fromStdString(command.shownCommand));
    for (const std::string &note : notes)
        output->AddNote(note);
    connect(output, &TCompOutForm::QuietlyDone, this, [this](const QString &verdict) { statusBar()->showMessage(verdict); });
    connect(output, &TCompOutForm::MessagesComplete, MarkRegistry,
            [this, output] { MarkRegistry->Publish(output->Diagnostics); });
    // The window is shown when its caption, command line and notes are in place.
    addChild(output);
    return true;
}

// Returns whether the compile may go on. With the setting on, all changed files of the program are
// saved without a question, and the first save that fails ends it; files saved before that stay
// saved. With the setting off, only the editor's own file is asked about.
bool TMainForm::saveBeforeCompiling(TMDIChild *editor, const std::string &root)
{
    if (kestova::editorSettingsFrom(m_settings).saveBeforeCompile) {
        // The program is what javac may read, the file being compiled among
        // it: saved without a question, as the setting asks.
        for (TMDIChild *changed : changedProgramFiles(root))
            if (!changed->Save())
                return false;
        return true;
    }
    if (!editor->RichEdit1->Modified())
        return true;
    const auto answer = m_prompts.confirm(editor->Caption() + QStringLiteral(" has been modified.") +
                                          QStringLiteral("  Save changes before compiling?"));
    if (answer == Prompts::Answer::Cancel)
        return false;
    // No goes on with the file as it is on the disk. Yes goes on only if the save succeeds.
    return answer == Prompts::Answer::No || editor->Save();
}

QList<TMDIChild *> TMainForm::changedProgramFiles(const std::string &root) const
{
    QList<TMDIChild *> changed;
    for (TDocumentWindow *document : Documents()) {
        auto *editor = qobject_cast<TMDIChild *>(document);
        if (!editor || !editor->RichEdit1->Modified())
            continue;
        const std::string name = fileNameBytes(editor->Caption());
        // Only Java sources: javac reads nothing else of the program, and a
        // page or notes under the same folder are the user's to save.
        if (!kestova::isNewDocumentName(name) && kestova::isJavaSource(name) && kestova::isUnderRoot(name, root))
            changed.append(editor);
    }
    return changed;
}

bool TMainForm::runsAsCompiled(const TMDIChild *editor, const kestova::RunPlan &plan) const
{
    // Text changed in the window calls for a compile however new the class file is, since that
    // file can only match what was saved.
    if (editor->RichEdit1->Modified() || kestova::needsCompile(fileNameBytes(editor->Caption()), plan.classFile))
        return false;
    // A change in another window of the program is compiled in, as the
    // compile saves it first.
    return !kestova::editorSettingsFrom(m_settings).saveBeforeCompile ||
           changedProgramFiles(plan.sourceRoot).isEmpty();
}

// Paths come from the fields of the options form and the output limit from m_settings, read on
// each call, so a plan made later sees later changes.
kestova::RunSettings TMainForm::runSettings(const TMDIChild *editor) const
{
    kestova::RunSettings settings;
    settings.source = fileNameBytes(editor->Caption());
    settings.interpreter = CompileOptForm->Text(kestova::Setting::Interpreter);
    settings.compilerPath = CompileOptForm->Text(kestova::Setting::CompilerPath);
    settings.outputDirectory = CompileOptForm->Text(kestova::Setting::DirectoryPath);
    settings.classPath = CompileOptForm->Text(kestova::Setting::ClassPath);
    // getenv() gives null when PATH is not set, and a std::string must not be made from null.
    const char *path = std::getenv("PATH");
    settings.pathVariable = path ? path : "";
    settings.maxOutputMB = m_settings.integer(kestova::Setting::MaxRunOutputMB);
    return settings;
}

kestova::RunPlan TMainForm::runPlan(const TMDIChild *editor) const
{
    return kestova::planRun(runSettings(editor));
}

// Lets F5 in an output window run its program again. Null when nothing is open or the active
// window belongs to no editor, such as Interactions.
TMDIChild *TMainForm::programOfActiveWindow() const
{
    TDocumentWindow *active = ActiveDocument();
    if (auto *editor = qobject_cast<TMDIChild *>(active))
        return editor;
    // An output window runs the file of the editor it belongs to.
    for (TDocumentWindow *document : Documents())
        if (auto *editor = qobject_cast<TMDIChild *>(document);
            editor && active && editor->LatestOutputs().contains(active))
            return editor;
    return nullptr;
}

void TMainForm::RunInOutputWindowItemClick()
{
    TMDIChild *editor = programOfActiveWindow();
    if (!editor) {
        m_prompts.message(QStringLiteral("Nothing to run!"));
        return;
    }
    // A page is run by showing it; no output window ever belongs to one,
    // so its editor is the active window.
    if (kestova::languageForFileName(editor->Caption().toStdString()) == kestova::Language::Html) {
        BrowserItemClick();
        return;
    }
    // The plan comes before the decision because it names the class file that the source is
    // compared with.
    const kestova::RunPlan plan = runPlan(editor);
    if (runsAsCompiled(editor, plan)) {
        startRun(editor);
        return;
    }
    // Runs only when the compile succeeded: javac ends with 0 for warnings
    // alone and with 1 for any error.
    QPointer<TMDIChild> target(editor);
    // The compile ends in a later turn of the event loop, and the user may have closed the editor
    // by then.
    compile(editor, [this, target] {
        if (target)
            startRun(target);
    });
}

void TMainForm::startRun(TMDIChild *editor)
{
    // Planned anew: the compile may have saved a changed package line.
    const kestova::RunPlan plan = runPlan(editor);
    // Only the answer Missing stops the run; with any other the program is started.
    if (kestova::findMainMethod(plan.classFile) == kestova::MainMethod::Missing)
        throw kestova::KvError("The class " + plan.className + " has no main method to run");
    // The previous run's window makes way, the new one taking its place;
    // one still running asks first.
    TRunOutForm *previous = editor->Latest<TRunOutForm>();
    std::optional<QRect> place;
    // Taken while the old window still exists. The geometry of a minimised or maximised one is no
    // use to a normal window, so the new one then keeps its cascade place.
    if (previous && !previous->isMinimized() && !previous->isMaximized())
        place = previous->geometry();
    // close() gives false when the user keeps a program that is still running. The new run is
    // given up then, and the old window stays.
    if (previous && !previous->close())
        return;
    TRunOutForm *output = TRunOutForm::Start(m_prompts, editor, plan);
    editor->OutputStarted(output);
    connect(output, &TRunOutForm::RunEnded, this, &TMainForm::UpdateMenuItems);
    addChild(output);
    // addChild() has just cascaded the window, so the old place can be set only after it. A window
    // that came up maximised is left so.
    if (place && !output->isMaximized())
        output->setGeometry(*place);
    // What the user types next is the program's input.
    output->InputEdit->setFocus();
    UpdateMenuItems();
}

// Stops what the active window runs and nothing else; programs in other windows go on.
void TMainForm::StopItemClick()
{
    if (auto *interactions = qobject_cast<TInteractions *>(ActiveDocument()))
        interactions->Stop();
    else if (auto *output = qobject_cast<TOutputWindow *>(ActiveDocument()))
        output->Stop();
    else if (auto *tests = qobject_cast<TTestCasesForm *>(ActiveDocument()))
        tests->Stop();
}

void TMainForm::TestCasesItemClick()
{
    TMDIChild *editor = ActiveEditor();
    // Pressed in a test window, the command works for the source that window belongs to.
    if (auto *active = qobject_cast<TTestCasesForm *>(ActiveDocument()))
        editor = active->Editor();
    if (!editor) {
        m_prompts.message(QStringLiteral("Nothing to run!"));
        return;
    }
    TTestCasesForm *tests = TTestCasesForm::Of(editor, Documents());
    if (tests) {
        if (tests->isMinimized())
            tests->showNormal();
        MdiArea->setActiveSubWindow(tests);
    } else {
        // Compiled first as Run in Output Window compiles, and run with its plan.
        QPointer<TMDIChild> source(editor);
        // The hooks let the test window plan, compile and store settings through this form.
        // Planning throws when the source's window is gone. The compile hook calls `ready` at once
        // when the classes are up to date and `failed` at once when no compile can start;
        // otherwise the end of the compile calls one of them. The window thus gets an answer
        // either way.
        TTestCasesForm::Hooks hooks{
            [this, source] {
                if (!source)
                    throw kestova::KvError("The source's window was closed.");
                return runPlan(source);
            },
            [this, source](std::function<void()> ready, std::function<void()> failed) {
                if (!source)
                    return failed();
                if (runsAsCompiled(source, runPlan(source)))
                    return ready();
                if (!compile(source, ready, failed))
                    failed();
            },
            [this](const kestova::TestSettings &settings) { kestova::storeTestSettings(m_settings, settings); },
        };
        tests = new TTestCasesForm(m_prompts, editor, kestova::testSettingsFrom(m_settings), std::move(hooks));
        connect(tests, &TTestCasesForm::RunningChanged, this, &TMainForm::UpdateMenuItems);
        addChild(tests);
    }
    tests->RunAll();
}

// Chooses the test classes from the window's text, then ends in one of three ways: a message that
// the JUnit jar is missing, an empty report when there are no test classes, or the run itself,
// after a compile where one is needed.
void TMainForm::RunTestsItemClick()
{
    TMDIChild *editor = programOfActiveWindow();
    if (!editor) {
        m_prompts.message(QStringLiteral("Nothing to run!"));
        return;
    }
    editor->RefuseWhileLoading();
    const std::string source = fileNameBytes(editor->Caption());
    if (!kestova::isJavaSource(source)) {
        m_prompts.message(QStringLiteral("Only Java sources can be compiled."));
        return;
    }
    const kestova::TestChoice choice = kestova::chooseTests(source, editor->ShownText().Bytes(),
                                                            CompileOptForm->Text(kestova::Setting::DirectoryPath));
    const std::vector<std::string> &classes = choice.classes;
    const QString name = qFileName(choice.name);
    const std::string jar = kestova::junitJar(m_settings.text(kestova::Setting::JUnitJar));
    QPointer<TMDIChild> target(editor);
    // Gives null when the previous results window would not close, and the caller then leaves it
    // at that. `target` is used here without a test: two callers run before this function returns,
    // and `run` tests it first.
    const auto showTests = [this, target, name]() -> TTestsForm * {
        // The previous results make way, the new ones taking their place.
        TTestsForm *previous = target->Latest<TTestsForm>();
        std::optional<QRect> place;
        if (previous && !previous->isMinimized() && !previous->isMaximized())
            place = previous->geometry();
        if (previous && !previous->close())
            return nullptr;
        auto *tests = new TTestsForm(m_prompts, target, name);
        target->OutputStarted(tests);
        connect(tests, &TTestsForm::RunEnded, this, &TMainForm::UpdateMenuItems);
        connect(tests, &TTestsForm::SourceWanted, this, [this](const kestova::Diagnostic &where) {
            ::runCommand(m_prompts, [&] { GoToSource(where); });
        });
        addChild(tests);
        if (place && !tests->isMaximized())
            tests->setGeometry(*place);
        return tests;
    };
    if (!QFileInfo(qFileName(jar)).isFile()) {
        if (TTestsForm *tests = showTests())
            tests->ShowProblem(QString::fromUtf8(kestova::junitMissingText.data(),
                                                 static_cast<qsizetype>(kestova::junitMissingText.size())));
        return;
    }
    if (classes.empty()) {
        if (TTestsForm *tests = showTests())
            tests->ShowReport({});
        return;
    }
    // May run only after the compile, when this function has long returned, so the jar and the
    // classes are captured as copies. The run is planned inside, from the settings as they are at
    // that moment.
    const auto run = [this, target, showTests, jar, classes] {
        if (!target)
            return;
        const auto plan = kestova::planJUnit(runSettings(target), jar, classes);
        if (TTestsForm *tests = showTests()) {
            tests->Start(plan);
            UpdateMenuItems();
        }
    };
    // As Run in Output Window: a class newer than its saved source runs as
    // it is. A program's tests are compiled with all of the program, as
    // Compile All compiles it.
    if (!choice.program && runsAsCompiled(editor, runPlan(editor)))
        run();
    else
        compile(editor, run, {}, choice.program, jar);
}

void TMainForm::InteractionsItemClick()
{
    // There is one Interactions window at a time; a second request brings it forward instead of
    // starting another.
    if (m_interactions) {
        if (m_interactions->isMinimized())
            m_interactions->showNormal();
        MdiArea->setActiveSubWindow(m_interactions);
        m_interactions->Input->setFocus();
        return;
    }
    // The setup holds functions, not values: each reads the fields and the open editors when it is
    // called. Options changed or editors opened later are therefore seen without this window being
    // made again.
    TInteractions::Setup setup;
    setup.java = [this] {
        const char *path = std::getenv("PATH");
        return kestova::helperJava(fileNameBytes(CompileOptForm->JavaPath->text()), path ? path : "");
    };
    // The classes of the editor used last, and the Class Path field.
    const auto lastEditor = [this]() -> TMDIChild * {
        for (TDocumentWindow *document : Documents())
            if (auto *editor = qobject_cast<TMDIChild *>(document))
                return editor;
        return nullptr;
    };
    setup.classPath = [this, lastEditor] {
        // Without an open editor this stays empty, and the class path is made from the Class Path
        // field alone.
        std::optional<kestova::RunSettings> source;
        if (TMDIChild *editor = lastEditor())
            source = runSettings(editor);
        return kestova::interactionsClassPath(source, fileNameBytes(CompileOptForm->ClassPath->text()));
    };
    setup.sources = [lastEditor] {
        TMDIChild *editor = lastEditor();
        return editor ? kestova::unnamedPackageSources(fileNameBytes(editor->Caption())) : std::vector<std::string>();
    };
    m_interactions = new TInteractions(m_prompts, std::move(setup));
    m_interactions->setFont(EditorFont);
    m_interactions->Transcript->SetEditorFont(EditorFont);
    m_interactions->Input->SetEditorFont(EditorFont);
    connect(m_interactions, &TInteractions::RunningChanged, this, &TMainForm::UpdateMenuItems);
    addChild(m_interactions);
    m_interactions->Input->setFocus();
}

// Gets the helper ready for the compiler and folder that a compile of this file would use, before
// one is asked for. A file that is no Java source has no command, and nothing happens.
void TMainForm::prepareCompiler(const TMDIChild &editor)
{
    if (const auto command = compileCommandOf(editor))
        CompilerHelper->Prepare(command->argv.front(), command->workingDirectory, TCompilerHelper::Where::Anywhere);
}

// Builds the command for this one file as compile() does, but saves nothing, asks nothing and
// starts nothing. Empty for a file that is no Java source.
std::optional<kestova::CompileCommand> TMainForm::compileCommandOf(const TMDIChild &editor) const
{
    const std::string caption = fileNameBytes(editor.Caption());
    if (!kestova::isJavaSource(caption))
        return std::nullopt;
    return kestova::compileCommand(compileOptions(), caption, kestova::sourceRootOf(caption, editor.RichEdit1->Bytes()),
                                   QDir::currentPath().toStdString(), editor.RichEdit1->Encoding());
}

// The check is given a function and asks for the command when it needs it, so a new caption,
// package line or compiler path counts without attaching anew.
void TMainForm::checkWhileTyping(TMDIChild *editor)
{
    TEditorCheck::Attach(
        editor, CompilerHelper, [this](const TMDIChild &editor) { return compileCommandOf(editor); },
        kestova::editorSettingsFrom(m_settings).checkWhileTyping);
}

kestova::CompileOptions TMainForm::compileOptions() const
{
    using kestova::Setting;
    // The values fill the struct by position. The first three are all texts, so the compiler would
    // not notice if two of them changed places.
    return {CompileOptForm->Text(Setting::CompilerPath), CompileOptForm->Text(Setting::DirectoryPath),
            CompileOptForm->Text(Setting::ClassPath), CompileOptForm->Switches(),
            kestova::editorSettingsFrom(m_settings).moreSwitches};
}

void TMainForm::FileNewItemClick()
{
    // Counts all visible child windows, outputs included: with an editor and its output open the
    // next name is NONAME3.
    OpenEditor(QStringLiteral("NONAME%1").arg(Documents().size() + 1), false);
}

void TMainForm::FileOpenItemClick()
{
    const auto name = m_prompts.openFile(Prompts::Picker::Document, fileDialogFilter(kestova::openDialogFilter), QString());
    if (!name)
        return;
    OpenEditor(nameOnDisk(*name), true);
    if (TDocumentWindow *active = ActiveDocument())
        LastFile = active->Caption();
}

void TMainForm::FileCloseItemClick()
{
    if (TDocumentWindow *active = ActiveDocument())
        active->close();
}

void TMainForm::FileSaveItemClick()
{
    if (TMDIChild *editor = ActiveEditor())
        editor->Save();
}

void TMainForm::FileSaveAsItemClick()
{
    TMDIChild *editor = ActiveEditor();
    if (!editor)
        return;
    if (const auto name = m_prompts.saveFile()) {
        const QString fileName = nameOnDisk(*name);
        // Comes before the recent list, so a save that throws leaves no entry behind.
        editor->SaveAs(fileName);
        noteRecent(fileName);
    }
}

void TMainForm::FileExitItemClick()
{
    // Goes through closeEvent(), so Exit and the frame's close button ask the same questions.
    close();
}

void TMainForm::CutItemClick()
{
    if (ITextEdits *edits = editsOf(ActiveDocument()))
        edits->Cut();
}

void TMainForm::CopyItemClick()
{
    if (TDocumentWindow *active = ActiveDocument())
        active->ShownText().Copy();
}

void TMainForm::PasteItemClick()
{
    if (ITextEdits *edits = editsOf(ActiveDocument()))
        edits->Paste();
}

void TMainForm::FontItemClick()
{
    TDocumentWindow *active = ActiveDocument();
    if (!active)
        return;
    // The picker opens on the font shown; Cancel too makes the window's font
    // the one later documents get, and one the user never chose stays
    // unchosen, so that it follows the desktop's fixed-width font.
    IDocumentText &text = active->ShownText();
    const auto chosen = m_prompts.font(text.ShownFont());
    if (chosen)
        text.SetEditorFont(*chosen);
    // Kept in points: the size that is stored.
    QFont font = chosen.value_or(text.EditorFont());
    // A font set in pixels has no point size, and Qt gives -1 for it. At 96 dots per inch 16
    // pixels become 16 * 72 / 96 = 12 points.
    if (font.pointSizeF() <= 0 && font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / text.Widget().logicalDpiY());
    EditorFont = font;
}

void TMainForm::WindowCascadeItemClick()
{
    MdiArea->cascadeSubWindows();
}

void TMainForm::WindowTileItemClick()
{
    // Horizontal tiling: one child under another, each the full width,
    // leaving the bottom row to minimised children.
    QList<QMdiSubWindow *> open;
    bool anyMinimized = false;
    // The windows are counted before any is moved, since the height of each depends on their
    // number and on whether a row is kept for minimised ones.
    for (QMdiSubWindow *w : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (w->isMinimized())
            anyMinimized = true;
        else if (!w->isHidden())
            open.append(w);
    }
    // Also keeps the division below from dividing by zero when every child is minimised.
    if (open.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int iconRow = anyMinimized ? MdiArea->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8 : 0;
    // The division rounds down: three windows in a height of 601, with none minimised, get 200
    // each, and one pixel stays free at the bottom.
    const int height = (area.height() - iconRow) / static_cast<int>(open.size());
    int top = 0;
    for (QMdiSubWindow *w : open) {
        // A maximised window has to become a normal one before it can take its share of the area.
        w->showNormal();
        w->setGeometry(0, top, area.width(), height);
        top += height;
    }
}

void TMainForm::WindowArrangeItemClick()
{
    arrangeIcons(MdiArea->viewport()->height());
}

// Puts the minimised windows side by side in one row from the left, in the order they were
// created, each standing on `bottom`. The others are passed over.
void TMainForm::arrangeIcons(int bottom)
{
    int left = 0;
    for (QMdiSubWindow *w : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        w->move(left, bottom - size.height());
        left += size.width();
    }
}

void TMainForm::WindowMinimizeItemClick()
{
    // Minimising can change which window is active and so the order Documents() gives, hence the
    // copy. The walk goes from the window used longest ago to the one in front.
    const auto documents = Documents();
    for (auto i = documents.size() - 1; i >= 0; --i)
        documents.at(i)->showMinimized();
}

void TMainForm::HelpAboutItemClick()
{
    m_prompts.execModal(*AboutBox);
}

void TMainForm::fillWindowList()
{
    QMenu *window = m_menus.value(QStringLiteral("Window1"));
    // Deleting an action also takes it out of its menu, so this clears the entries of the last
    // opening before new ones are made.
    qDeleteAll(m_windowList);
    m_windowList.clear();
    const auto children = MdiArea->subWindowList(QMdiArea::CreationOrder);
    if (children.isEmpty())
        return;
    m_windowList.append(window->addSeparator());
    // As a child of the separator the group is deleted with it at the next opening. It lets only
    // one entry carry the check mark, that of the active window.
    auto *group = new QActionGroup(m_windowList.front());
    for (QMdiSubWindow *child : children) {
        QAction *entry = window->addAction(child->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&")));
        entry->setCheckable(true);
        entry->setChecked(child == MdiArea->activeSubWindow());
        entry->setActionGroup(group);
        connect(entry, &QAction::triggered, this, [this, child] { MdiArea->setActiveSubWindow(child); });
        m_windowList.append(entry);
    }
}

bool TMainForm::childrenMayClose() const
{
    // Each child in turn; the first that refuses keeps everything open.
    for (TDocumentWindow *document : Documents())
        if (!document->CloseQuery())
            return false;
    return true;
}

bool TMainForm::SessionEnding(bool mayAsk)
{
    if (mayAsk && !childrenMayClose())
        return false;
    // The documents are saved or given up by now: a settings file that
    // cannot be written is reported, but does not keep the program open.
    ::runCommand(m_prompts, [this] { SaveSettings(); });
    return true;
}

// The steps keep this order: ask each document, gather the settings, hide the frame, write the
// file, stop the programs still running. The settings are gathered before hide(), while the
// windows stand as the user left them. A refusal by any document comes before all of it and
// changes nothing.
void TMainForm::closeEvent(QCloseEvent *event)
{
    // Exit asks as the end of a session does.
    if (!childrenMayClose()) {
        event->ignore();
        return;
    }
    // The frame goes first: writing the settings may wait for a busy disk.
    ::runCommand(m_prompts, [this] { storeSettings(); });
    hide();
    ::runCommand(m_prompts, [this] { kestova::writeSettings(*IniFile, m_settings); });
    event->accept();
    // Programs the user agreed to stop are seen to their end, so that none
    // that ignores SIGTERM outlives us.
    TJobLink::StopAll();
}
