// The main window and editor windows, driven as a user would, with scripted
// answers for the modal questions.
#include "app/ui/About.h"
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "files/ui/FileName.h"
#include "uitest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QFontDatabase>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

// Drives the whole application through its real main window: triggers menu items and toolbar
// buttons by object name, then checks captions, bytes, files and the questions asked. init gives
// each test its own temporary folder as current directory and a fresh set of scripted prompts, and
// cleanup takes both down again. In between, a test prepares files, calls make to build the
// window, and fills the answer lists in prompts before the command that uses them up. What the
// application asked or reported is read back from the same prompts object. Commands whose effect
// comes through the event loop are checked with the waiting QTRY macros, the others at once.
class MainTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    // Declared after prompts because the window is built on *prompts and goes on using it: members
    // are destroyed in reverse order, so the window goes first.
    std::unique_ptr<TMainForm> form;
    // The directory the process stood in before init moved it; cleanup goes back there.
    QString oldCwd;

    QString path(const QString &name) const { return dir->filePath(name); }
    // Not part of init, because some tests must first write files, or settings the window picks up
    // when built. The first argument is the program's name, so a file to open at start-up goes
    // second.
    void make(QStringList args = {QStringLiteral("kestova")})
    {
        form = std::make_unique<TMainForm>(*prompts, args);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // Can be null while no editor is open, for example just after make, when a start-up file is
    // still to be opened.
    TMDIChild *editor() const { return form->ActiveEditor(); }

private slots:
    // QTest calls this before each test function and, for data-driven tests, before each row, so
    // rows don't see each other's files.
    void init()
    {
        dir = std::make_unique<TestFolder>();
        oldCwd = QDir::currentPath();
        // Relative names resolve in the test's folder from here on: an untitled document saved as
        // NONAME1 lands there and not where the test was started.
        QDir::setCurrent(dir->path());
        prompts = std::make_unique<ScriptedPrompts>();
    }
    void cleanup()
    {
        // Clearing the modified flags leaves no unsaved text to ask about while the window is torn
        // down. The window must go before init replaces prompts and before the folder is removed.
        // A test that fails before make has no form, hence the check.
        if (form) {
            for (auto *d : form->Documents())
                d->RichEdit1->SetModified(false);
            form.reset();
        }
        // Leave the folder before it is deleted, or the process would be standing in a directory
        // that is gone.
        QDir::setCurrent(oldCwd);
        dir.reset();
    }

    // Pins captions, hints and button order as literal text, so a change to the menus or the
    // toolbar has to be made here too.
    void menusAndButtonsAreAsDesigned()
    {
        make();
        QVERIFY(form->windowTitle().startsWith(QStringLiteral("Kestova - ")));
        QStringList titles;
        for (QAction *a : form->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Java", "&Run", "&Window", "&Help"}));
        // Separators have no text of their own to compare, so they are written as "-" to pin their
        // places as well.
        QStringList file;
        for (QAction *a : menu(*form, "File1")->actions())
            file << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(file, (QStringList{"&New", "&Open", "&Close", "&Save", "Save &As...", "-", "E&xit", "-", "Recent Files"}));
        QCOMPARE(item(*form, "FileSaveAsItem")->statusTip(), QStringLiteral("Save current file as..."));
        QCOMPARE(item(*form, "WindowArrangeItem")->statusTip(),
                 QStringLiteral("Arrange window icons at bottom of main window"));
        QCOMPARE(item(*form, "BrowserItem")->statusTip(), QString());
        QCOMPARE(menu(*form, "File1")->menuAction()->statusTip(), QStringLiteral("File related commands"));
        QCOMPARE(menu(*form, "Window1")->menuAction()->statusTip(),
                 QStringLiteral("Window related commands such as Tile and Cascade"));
        for (const char *name : {"Edit1", "Java1", "Run1"})
            QCOMPARE(menu(*form, name)->menuAction()->statusTip(), QString());

        const char *order[] = {"NewBtn", "OpenBtn", "SaveBtn", "CutBtn", "CopyBtn", "PasteBtn",
                               "SearchBtn", "ReplaceBtn", "BrowserBtn", "InterpreterBtn", "CompileBtn", "ExitBtn"};
        // Starts below zero so that a first button at x = 0 passes; after that each button must
        // lie strictly to the right of the one before.
        int lastLeft = -1;
        for (const char *name : order) {
            QToolButton *b = button(*form, name);
            QVERIFY2(b, name);
            QVERIFY(b->x() > lastLeft);
            lastLeft = b->x();
            // The tool tip is the object name without its ending: "New" + "Btn" gives "NewBtn".
            QCOMPARE(b->toolTip() + "Btn", QString(name));
            QCOMPARE(b->statusTip(), QString());
            QVERIFY(!b->icon().isNull());
        }
        QCOMPARE(button(*form, "BrowserBtn")->width(), 23);
    }

    // Highlights entries with setActiveAction instead of moving the mouse. The hints reach the
    // status bar through events, so each is waited for.
    void statusBarShowsTheHighlightedItemsHint()
    {
        make();
        QMenu *fileMenu = menu(*form, "File1");
        form->menuBar()->setActiveAction(fileMenu->menuAction());
        QTRY_VERIFY(fileMenu->isVisible());
        QTRY_COMPARE(form->statusBar()->currentMessage(), QStringLiteral("File related commands"));
        fileMenu->setActiveAction(item(*form, "FileNewItem"));
        QTRY_COMPARE(form->statusBar()->currentMessage(), QStringLiteral("Create a new file"));
        fileMenu->setActiveAction(item(*form, "FileOpenItem"));
        QTRY_COMPARE(form->statusBar()->currentMessage(), QStringLiteral("Open an existing file"));
        // Closing the menu and dropping the menu bar's highlight must clear the last hint, not
        // leave it standing.
        fileMenu->hide();
        form->menuBar()->setActiveAction(nullptr);
        QTRY_COMPARE(form->statusBar()->currentMessage(), QString());

        // Neither Run1 nor BrowserItem has a hint, so the bar must stay empty here and not pick up
        // some other text.
        QMenu *run = menu(*form, "Run1");
        form->menuBar()->setActiveAction(run->menuAction());
        QTRY_VERIFY(run->isVisible());
        run->setActiveAction(item(*form, "BrowserItem"));
        QTRY_COMPARE(form->statusBar()->currentMessage(), QString());
        run->hide();
    }

    void commandsFollowTheNumberOfChildren()
    {
        make();
        const char *always[] = {"FileNewItem", "FileOpenItem", "FileExitItem", "JavaOptions1", "HelpAboutItem"};
        // Compares the commands that need a child window with the expected state, and the rest
        // with enabled. It looks once, without waiting, so the caller must let a close take effect
        // first.
        auto check = [&](bool expected) {
            for (const char *name : {"FileCloseItem", "FileSaveItem", "FileSaveAsItem", "CutItem", "CopyItem",
                                     "PasteItem", "FontItem", "SearchItem", "ReplaceItem", "CompileItem",
                                     "BrowserItem", "InterpreterItem", "WindowCascadeItem", "WindowTileItem",
                                     "WindowArrangeItem", "WindowMinimizeItem"})
                QVERIFY2(item(*form, name)->isEnabled() == expected, name);
            for (const char *name : {"SaveBtn", "CutBtn", "CopyBtn", "PasteBtn", "SearchBtn", "ReplaceBtn",
                                     "CompileBtn", "BrowserBtn", "InterpreterBtn"})
                QVERIFY2(button(*form, name)->isEnabled() == expected, name);
            for (const char *name : always)
                QVERIFY2(item(*form, name)->isEnabled(), name);
            for (const char *name : {"NewBtn", "OpenBtn", "ExitBtn"})
                QVERIFY2(button(*form, name)->isEnabled(), name);
        };
        check(false);
        item(*form, "FileNewItem")->trigger();
        QCOMPARE(editor()->Caption(), QStringLiteral("NONAME1"));
        check(true);
        button(*form, "NewBtn")->click();
        QCOMPARE(editor()->Caption(), QStringLiteral("NONAME2"));
        item(*form, "FileCloseItem")->trigger();
        // A closed child leaves the list only once events are processed. With one of two children
        // left, the commands must still be enabled.
        QTRY_COMPARE(form->Documents().size(), 1);
        check(true);
        item(*form, "FileCloseItem")->trigger();
        // Waits for one item to go grey after the last close, so that check, which does not wait,
        // sees the settled state.
        QTRY_VERIFY(!item(*form, "FileCloseItem")->isEnabled());
        check(false);
    }

    // The number in a new name is the count of open children plus one, not a running counter. With
    // NONAME1 closed and NONAME2 still open the next is 1 + 1, so NONAME2 comes up a second time.
    void newNamesCountOpenChildren()
    {
        make();
        item(*form, "FileNewItem")->trigger();
        item(*form, "FileNewItem")->trigger();
        // Documents lists the newest child first here, so after two new files index 1 is the older
        // one.
        form->findChild<QMdiArea *>()->setActiveSubWindow(form->Documents().at(1)); // NONAME1
        QCOMPARE(form->ActiveDocument()->Caption(), QStringLiteral("NONAME1"));
        item(*form, "FileCloseItem")->trigger();
        QTRY_COMPARE(form->Documents().size(), 1);
        item(*form, "FileNewItem")->trigger();
        QCOMPARE(editor()->Caption(), QStringLiteral("NONAME2"));
    }

    void openLoadsTheFileAndSetsLastFile()
    {
        make();
        writeAll(path("A.java"), "class A {}\n");
        prompts->files = {path("A.java")};
        item(*form, "FileOpenItem")->trigger();
        QCOMPARE(prompts->openFilters.value(0),
                 QStringLiteral("Java file (*.java *.jav);;Html file (*.html *.htm);;All files (*)"));
        QCOMPARE(editor()->Caption(), path("A.java"));
        // 11 is the length of the text with its line feed. Bytes gives a view, not a terminated
        // string, so the length has to be passed.
        QCOMPARE(QByteArray(editor()->RichEdit1->Bytes().data(), 11), QByteArray("class A {}\n"));
        QVERIFY(!editor()->RichEdit1->Modified());
        QCOMPARE(form->lastFile(), path("A.java"));

        // Missing file: the report, an empty window under the name, LastFile all the same.
        prompts->files = {path("missing.java")};
        item(*form, "FileOpenItem")->trigger();
        QCOMPARE(prompts->messages, QStringList{"Error opening:" + path("missing.java")});
        QCOMPARE(editor()->Caption(), path("missing.java"));
        QVERIFY(editor()->RichEdit1->Bytes().empty());
        QCOMPARE(form->lastFile(), path("missing.java"));
        QCOMPARE(form->Documents().size(), 2);

        // Cancel opens nothing.
        item(*form, "FileOpenItem")->trigger();
        // The earlier opens have used up prompts->files, and an empty list acts as a cancelled
        // picker.
        QCOMPARE(form->Documents().size(), 2);
    }

    // Only the first name after the program's is opened; the third argument must be ignored, so
    // one document is expected. The space in the name checks that an argument is taken whole.
    void startupArgumentIsOpened()
    {
        writeAll(path("Start Me.java"), "x");
        make({"kestova", path("Start Me.java"), path("ignored.java")});
        QTRY_COMPARE(form->Documents().size(), 1);
        QCOMPARE(editor()->Caption(), path("Start Me.java"));
        QCOMPARE(form->lastFile(), path("Start Me.java"));
    }

    // A FIFO with no writer would block the open (or the read) for good, a
    // device like /dev/zero would feed the editor without end: each is
    // refused at once, whichever way it is opened.
    void onlyRegularFilesAreOpened_data()
    {
        // The targets are bare names because QTest runs this function before init, when dir is
        // null and path can't be used. The test body turns them into full paths.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("reason");
        const QString fifo = QStringLiteral("It is a named pipe (FIFO), not a regular file.");
        QTest::newRow("FIFO by Open") << "pipe" << "open" << fifo;
        QTest::newRow("FIFO as start-up argument") << "pipe" << "startup" << fifo;
        QTest::newRow("FIFO as last file") << "pipe" << "last" << fifo;
        QTest::newRow("device") << "/dev/zero" << "open" << "It is a device, not a regular file.";
        QTest::newRow("directory") << "folder" << "last" << "It is a directory, not a regular file.";
    }
    void onlyRegularFilesAreOpened()
    {
        QFETCH(QString, target);
        QFETCH(QString, way);
        QFETCH(QString, reason);
        QVERIFY(mkfifo(QFile::encodeName(path("pipe")).constData(), 0600) == 0);
        QVERIFY(QDir(dir->path()).mkdir("folder"));
        // An absolute target such as /dev/zero is kept; "pipe" and "folder" are placed in the
        // test's folder.
        const QString name = target.startsWith('/') ? target : path(target);
        // Must be written before make, since the window takes the last file's name from the
        // settings when it is built.
        if (way == "last")
            writeAll(path("TOLVANE.INI"), "[Setup]\nLastFileName=" + name.toUtf8() + "\n");
        make(way == "startup" ? QStringList{"kestova", name} : QStringList{"kestova"});
        if (way == "open") {
            prompts->files = {name};
            item(*form, "FileOpenItem")->trigger();
        } else if (way == "last") {
            QAction *entry = form->findChild<QAction *>("FileOpenLastItem");
            QVERIFY(entry);
            entry->trigger();
        }
        // Waits because the start-up argument may be opened only after make returns. The reason
        // stands on a second line of the report, which a missing file doesn't have.
        QTRY_COMPARE(prompts->messages, QStringList{"Error opening:" + name + "\n" + reason});
        // As with a missing file, a refused one still gets a window, which stays empty.
        QVERIFY(editor()->RichEdit1->Bytes().empty());
    }

    void bytesRoundTripUnchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray all;
        // Covers NUL, the control characters and the bytes from 0x80 up, so any step that treats
        // the text as a C string or decodes it shows up.
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QTest::newRow("all 256 byte values") << all;
        QTest::newRow("CR LF") << QByteArray("line one\r\nline two\r\n");
        // The literal is split before "b" because a hex escape takes in every hex digit after it:
        // "\xA0b" would be read as one escape.
        QTest::newRow("UTF-8 with no-break spaces") << QByteArray("a\xC2\xA0" "b\xC2\xA0\n\xE2\x82\xAC\n");
        QTest::newRow("lone CR and mixed ends") << QByteArray("a\rb\r\nc\nd\n\re");
        // Three kinds of damage: a lead byte followed by "(", two bytes that UTF-8 never uses, and
        // a three-byte sequence cut short after two. A decoder would replace them, and the save
        // would then change the file.
        QTest::newRow("invalid UTF-8") << QByteArray("ok \xC3\x28 bad \xFF\xFE \xE2\x82\n");
        QTest::newRow("empty") << QByteArray();
    }
    void bytesRoundTripUnchanged()
    {
        QFETCH(QByteArray, bytes);
        make();
        writeAll(path("f.txt"), bytes);
        form->OpenEditor(path("f.txt"), true);
        QVERIFY(prompts->messages.isEmpty());
        // Nothing was edited, so the flag is set by hand; that the save clears it shows that the
        // save went through.
        editor()->RichEdit1->SetModified(true);
        item(*form, "FileSaveItem")->trigger();
        QVERIFY(!editor()->RichEdit1->Modified());
        QCOMPARE(readAll(path("f.txt")), bytes);
    }

    // Both files mix line ends and differ in which comes first. Return on the first line must add
    // that line's kind: CR LF in dos.txt, a plain LF in unix.txt, with the other line end left as
    // it was.
    void typedLineTakesTheFilesLineEnd()
    {
        make();
        writeAll(path("dos.txt"), "one\r\ntwo\n");
        writeAll(path("unix.txt"), "one\ntwo\r\n");
        for (const auto &[name, expected] : {std::pair{"dos.txt", QByteArray("one\r\n\r\ntwo\n")},
                                             std::pair{"unix.txt", QByteArray("one\n\ntwo\r\n")}}) {
            form->OpenEditor(path(name), true);
            TRichEdit *edit = editor()->RichEdit1;
            edit->setFocus();
            // The arguments are start and length, so the caret stands right after "one", before
            // the line end.
            edit->SetSelection(3, 0);
            QTest::keyClick(edit, Qt::Key_Return);
            item(*form, "FileSaveItem")->trigger();
            QCOMPARE(readAll(path(name)), expected);
        }
    }

    void failedSaveKeepsOldFileAndModifiedFlag()
    {
        make();
        writeAll(path("keep.txt"), "precious");
        form->OpenEditor(path("keep.txt"), true);
        // Inserts 65536 bytes before the 8 of "precious", far more than the 4096 allowed below, so
        // the write must fail part of the way through.
        editor()->RichEdit1->ReplaceRange(0, 0, QByteArray(64 * 1024, 'x').toStdString());
        QVERIFY(editor()->RichEdit1->Modified());

        withFileSizeLimit(4096, [&] { item(*form, "FileSaveItem")->trigger(); });

        QCOMPARE(prompts->errors, QStringList{"Cannot create file " + path("keep.txt") + "."});
        // Holds only if a save leaves the old file alone until the new text is completely written.
        QCOMPARE(readAll(path("keep.txt")), QByteArray("precious"));
        QVERIFY(editor()->RichEdit1->Modified());
        // Hidden files are listed because the temporary names begin with a dot. QDir sorts without
        // regard to case, which puts "keep.txt" before "TOLVANE.INI".
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"keep.txt", "TOLVANE.INI"})); // no temporary file left

        // Save As into a directory that does not exist: the caption stays.
        item(*form, "FileSaveAsItem")->trigger(); // cancelled picker: nothing happens
        QCOMPARE(prompts->errors.size(), 1);
        prompts->files = {path("nowhere/new.txt")};
        item(*form, "FileSaveAsItem")->trigger();
        QCOMPARE(prompts->errors.value(1), "Cannot create file " + path("nowhere/new.txt") + ".");
        // The caption is also the name the next Save writes to, so it may change only after a Save
        // As has succeeded.
        QCOMPARE(editor()->Caption(), path("keep.txt"));
    }

    // A name in no character set, as the command line gives it: opened and
    // saved under its own bytes, with no second file beside it, and what a
    // killed save left there gone at the open.
    void nonUtf8NameOpensAndSavesUnderItsOwnBytes()
    {
        // Neither 0xE9 before a space nor 0xFF is valid UTF-8, so the name is put together as
        // bytes; decoding it into a QString the usual way would lose them.
        const QByteArray bytes = QFile::encodeName(dir->path()) + "/caf\xE9 \xFF.java";
        // Writes through stdio with the raw name, so that the set-up doesn't depend on the name
        // conversion under test.
        const auto put = [](const QByteArray &name, const QByteArray &text) {
            FILE *f = std::fopen(name.constData(), "wb");
            QVERIFY(f && std::fwrite(text.constData(), 1, text.size(), f) == std::size_t(text.size()));
            std::fclose(f);
        };
        const auto got = [](const QByteArray &name) {
            std::ifstream in(name.toStdString(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        put(bytes, "class A {}\n");
        // The form of a save's temporary name: a dot, the file's name, 16 hex digits and ".tmp".
        // The directory listing below shows that it is gone.
        put(QFile::encodeName(dir->path()) + "/.caf\xE9 \xFF.java.0123456789abcdef.tmp", "left by a killed save");
        // qFileName gives a QString from which fileNameBytes can get the exact bytes back, unlike
        // QFile::decodeName, used further down for what a picker returns.
        make({"kestova", qFileName(bytes.toStdString())});
        // The editor appears and fills through the event loop, so both its existence and the end
        // of loading are waited for before the text is read.
        QTRY_VERIFY(editor() && !editor()->RichEdit1->Loading());
        QVERIFY(prompts->messages.isEmpty());
        QCOMPARE(editor()->RichEdit1->Bytes(), std::string_view("class A {}\n"));
        editor()->RichEdit1->ReplaceRange(0, 0, "public ");
        item(*form, "FileSaveItem")->trigger();
        QVERIFY(prompts->errors.isEmpty());
        QVERIFY(!editor()->RichEdit1->Modified());
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir->path().toStdString()))
            names.push_back(entry.path().filename().string());
        // std::sort compares bytes, so capital "T" comes before small "c", unlike the QDir listing
        // in failedSaveKeepsOldFileAndModifiedFlag.
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (std::vector<std::string>{"TOLVANE.INI", "caf\xE9 \xFF.java"}));
        QCOMPARE(got(bytes), std::string("public class A {}\n"));

        // The pickers show such a name with U+FFFD, and give it so.
        prompts->files = {QFile::decodeName(bytes)};
        item(*form, "FileOpenItem")->trigger();
        QCOMPARE(form->Documents().size(), 2);
        QCOMPARE(editor()->RichEdit1->Bytes(), std::string_view("public class A {}\n"));
        // The caption must lead back to the real bytes although the picker gave a lossy name;
        // otherwise a later save would create a second file.
        QCOMPARE(fileNameBytes(editor()->Caption()), bytes.toStdString());
        const QByteArray other = QFile::encodeName(dir->path()) + "/\xFF\xFE.txt";
        put(other, "old");
        prompts->files = {QFile::decodeName(other)};
        item(*form, "FileSaveAsItem")->trigger();
        QCOMPARE(fileNameBytes(editor()->Caption()), other.toStdString());
        QCOMPARE(got(other), std::string("public class A {}\n"));
        // The settings file, the first Java file and the Save As target. A fourth entry would mean
        // that the lossy name had been used to create a new file.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(dir->path().toStdString()), {}), 3);
        QVERIFY(prompts->errors.isEmpty() && prompts->messages.isEmpty());
    }

    // Save on an untitled document doesn't ask for a name: the caption itself is the file name.
    // Neither Save nor Save As sets the last file, which only opening does.
    void saveWritesNonameInTheCurrentDirectory()
    {
        make();
        item(*form, "FileNewItem")->trigger();
        editor()->RichEdit1->ReplaceSelection("hi");
        item(*form, "FileSaveItem")->trigger();
        QCOMPARE(readAll(QDir::current().filePath("NONAME1")), QByteArray("hi"));
        prompts->files = {path("Other.java")};
        item(*form, "FileSaveAsItem")->trigger();
        QCOMPARE(editor()->Caption(), path("Other.java"));
        QCOMPARE(readAll(path("Other.java")), QByteArray("hi"));
        QVERIFY(form->lastFile().isEmpty());
    }

    void closeCheckAsksAboutChanges()
    {
        make();
        item(*form, "FileNewItem")->trigger();
        editor()->RichEdit1->ReplaceSelection("text");
        // Each answer serves one question. Cancel must keep the window, its text and the modified
        // flag.
        prompts->answers = {Prompts::Answer::Cancel};
        item(*form, "FileCloseItem")->trigger();
        QCOMPARE(prompts->questions, QStringList{"NONAME1 has been modified.  Save changes?"});
        QCOMPARE(form->Documents().size(), 1);
        QVERIFY(editor()->RichEdit1->Modified());

        prompts->answers = {Prompts::Answer::No};
        item(*form, "FileCloseItem")->trigger();
        QTRY_COMPARE(form->Documents().size(), 0);
        // No closes without writing anything under the document's name.
        QVERIFY(!QFile::exists("NONAME1"));

        item(*form, "FileNewItem")->trigger();
        editor()->RichEdit1->ReplaceSelection("keep me");
        prompts->answers = {Prompts::Answer::Yes};
        item(*form, "FileCloseItem")->trigger();
        QTRY_COMPARE(form->Documents().size(), 0);
        // The count of open children was back at zero, so this document was NONAME1 again, and Yes
        // wrote it under that name.
        QCOMPARE(readAll("NONAME1"), QByteArray("keep me"));

        item(*form, "FileNewItem")->trigger();
        item(*form, "FileCloseItem")->trigger(); // unchanged: no question
        QTRY_COMPARE(form->Documents().size(), 0);
        // One question each for Cancel, No and Yes; the unchanged document added none.
        QCOMPARE(prompts->questions.size(), 3);
    }

    // Documents are asked about from the newest on, so NONAME2 comes first. Cancel there must end
    // the exit before NONAME1 is asked about.
    void exitStopsAtTheFirstRefusal()
    {
        make();
        item(*form, "FileNewItem")->trigger();
        item(*form, "FileNewItem")->trigger();
        form->Documents().at(0)->RichEdit1->ReplaceSelection("a");
        form->Documents().at(1)->RichEdit1->ReplaceSelection("b");
        prompts->answers = {Prompts::Answer::Cancel};
        item(*form, "FileExitItem")->trigger();
        QVERIFY(form->isVisible());
        QCOMPARE(prompts->questions, QStringList{"NONAME2 has been modified.  Save changes?"});

        prompts->answers = {Prompts::Answer::No, Prompts::Answer::No};
        button(*form, "ExitBtn")->click();
        QTRY_VERIFY(!form->isVisible());
        // One question from the refused exit and two from the second try, where both documents
        // were still modified.
        QCOMPARE(prompts->questions.size(), 3);
    }

    // The argument of SessionEnding says whether questions may be asked, and the result whether
    // the session may end. The call leaves the documents open, which is why the editor can be used
    // again further down.
    void sessionEndAsksAsExitDoes()
    {
        make();
        item(*form, "FileNewItem")->trigger();
        editor()->RichEdit1->ReplaceSelection("unsaved");
        prompts->answers = {Prompts::Answer::Cancel};
        QVERIFY(!form->SessionEnding(true)); // refused: the logout is cancelled
        QCOMPARE(prompts->questions, QStringList{"NONAME1 has been modified.  Save changes?"});
        QCOMPARE(readAll(path("TOLVANE.INI")), QByteArray()); // nothing saved

        prompts->answers = {Prompts::Answer::Yes};
        QVERIFY(form->SessionEnding(true));
        // Yes saves the document under its caption, and only then are the settings expected in
        // TOLVANE.INI.
        QCOMPARE(readAll("NONAME1"), QByteArray("unsaved"));
        QVERIFY(readAll(path("TOLVANE.INI")).contains("[Setup]"));

        // Without leave to ask, nothing is asked and the settings are still saved.
        editor()->RichEdit1->ReplaceSelection("more");
        QVERIFY(form->SessionEnding(false));
        // Still the two questions asked with leave; the new change to the text raised no third.
        QCOMPARE(prompts->questions.size(), 2);
    }

    // EditorFont is the font set for a window, ShownFont the one it is displayed in. They differ
    // while the family is "System", which stands for a font not yet chosen.
    void fontGoesToTheActiveWindowAndLaterLoads()
    {
        make();
        writeAll(path("a.txt"), "a");
        item(*form, "FileNewItem")->trigger();
        const QFont system = editor()->RichEdit1->EditorFont();
        QCOMPARE(system.family(), QStringLiteral("System"));
        // A face never chosen shows as the desktop's fixed-width font.
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        QCOMPARE(editor()->RichEdit1->ShownFont(), fixed);

        // The picker opens on the font shown; Cancel keeps the window's
        // font, still unchosen, as the editor font.
        item(*form, "FontItem")->trigger();
        QCOMPARE(prompts->fontsOffered.value(0), fixed);
        QCOMPARE(form->editorFont().family(), QStringLiteral("System"));
        // The new document's font is sized in pixels; the editor font keeps
        // points, the same height on this screen, so a size is stored.
        const qreal points = 13 * 72.0 / editor()->RichEdit1->logicalDpiY();
        QCOMPARE(form->editorFont().pointSizeF(), points);
        QVERIFY(form->close());
        // Closing writes the settings with the size as a whole number. At 96 dots per inch, 13
        // pixels are 13 * 72 / 96 = 9.75 points, stored as 10.
        QVERIFY(readAll(path("TOLVANE.INI")).contains("\nFontSize=" + QByteArray::number(qRound(points)) + "\n"));
        form->show();

        QFont chosen(QStringLiteral("Courier"), 14);
        prompts->fonts = {chosen};
        item(*form, "FontItem")->trigger();
        QCOMPARE(editor()->RichEdit1->EditorFont().family(), QStringLiteral("Courier"));
        QCOMPARE(form->editorFont().pointSize(), 14);

        // A file loaded after the choice takes the chosen font, while a new, empty document
        // further down starts with "System" again.
        form->OpenEditor(path("a.txt"), true);
        QCOMPARE(editor()->RichEdit1->EditorFont().family(), QStringLiteral("Courier"));
        QCOMPARE(editor()->RichEdit1->ShownFont().family(), QStringLiteral("Courier"));
        item(*form, "FileNewItem")->trigger();
        QCOMPARE(editor()->RichEdit1->EditorFont().family(), QStringLiteral("System"));
        QCOMPARE(editor()->RichEdit1->ShownFont(), fixed);
    }

    // The panel shows line and column counted from 1, padded to four and three places and followed
    // by a space.
    void lineColumnPanelFollowsTheCaret()
    {
        make();
        item(*form, "FileNewItem")->trigger();
        TMDIChild *child = editor();
        QCOMPARE(child->PanelText(0), QStringLiteral("   1:  1 "));
        child->RichEdit1->setFocus();
        QTest::keyClicks(child->RichEdit1, "ab");
        QTRY_COMPARE(child->PanelText(0), QStringLiteral("   1:  3 "));
        // A tab is one column wide here, from 3 to 4, and it goes into the text instead of moving
        // the focus.
        QTest::keyClick(child->RichEdit1, Qt::Key_Tab);
        QTRY_COMPARE(child->PanelText(0), QStringLiteral("   1:  4 "));
        QCOMPARE(child->RichEdit1->Bytes(), std::string_view("ab\t"));

        child->RichEdit1->ReplaceSelection("\n\xC3\xA4\xC3\xB6xyz");
        child->RichEdit1->SetSelection(10, -4); // made backwards: its start counts
        QTRY_COMPARE(child->PanelText(0), QStringLiteral("   2:  2 "));

        std::string many;
        for (int i = 0; i < 12344; ++i)
            many += '\n';
        many += std::string(999, 'x');
        child->RichEdit1->ReplaceRange(0, child->RichEdit1->Bytes().size(), many);
        QTRY_COMPARE(child->PanelText(0), QStringLiteral("12345:1000 "));
    }

    void clipboardCommandsActOnTheActiveWindow()
    {
        make();
        item(*form, "FileNewItem")->trigger();
        editor()->RichEdit1->ReplaceSelection("hello world");
        editor()->RichEdit1->SetSelection(0, 5);
        item(*form, "CutItem")->trigger();
        QCOMPARE(editor()->RichEdit1->Bytes(), std::string_view(" world"));
        // Length 0 makes this a caret at the end of the six bytes of " world", so the paste adds
        // "hello" there and replaces nothing.
        editor()->RichEdit1->SetSelection(6, 0);
        button(*form, "PasteBtn")->click();
        QCOMPARE(editor()->RichEdit1->Bytes(), std::string_view(" worldhello"));
        editor()->RichEdit1->SetSelection(0, 6);
        item(*form, "CopyItem")->trigger();
        // Drops the selection, or the paste would replace the copied text with itself and the text
        // would look unchanged.
        editor()->RichEdit1->SetSelection(0, 0);
        item(*form, "PasteItem")->trigger();
        QCOMPARE(editor()->RichEdit1->Bytes(), std::string_view(" world worldhello"));
    }

    void windowCommands()
    {
        make();
        for (int i = 0; i < 3; ++i)
            item(*form, "FileNewItem")->trigger();
        form->findChild<QMdiArea *>()->setActiveSubWindow(form->Documents().at(1));
        item(*form, "WindowTileItem")->trigger();
        // Taken once and used to the end, so the order stays fixed while other children are made
        // active. The pointers stay good because no child is closed in this test.
        const auto docs = form->Documents();
        for (auto *d : docs)
            QCOMPARE(d->width(), form->findChild<QMdiArea *>()->viewport()->width());
        // Tiling stacks the children in rows of full width. Which child gets which row is left
        // open, so the tops are sorted and only have to differ.
        QList<int> tops;
        for (auto *d : docs)
            tops << d->y();
        std::sort(tops.begin(), tops.end());
        QVERIFY(tops[0] < tops[1] && tops[1] < tops[2]);

        item(*form, "WindowCascadeItem")->trigger();
        QVERIFY(docs[0]->geometry().intersects(docs[1]->geometry()));

        // The Window menu lists each child under its caption, the active one marked.
        emit menu(*form, "Window1")->aboutToShow();
        QStringList listed;
        QString marked;
        // The entries for the children are told from the fixed commands of the menu by being
        // checkable.
        for (QAction *a : menu(*form, "Window1")->actions())
            if (a->isCheckable()) {
                listed << a->text();
                if (a->isChecked())
                    marked = a->text();
            }
        // The list goes by name from NONAME1 up, although another child was made active before.
        QCOMPARE(listed, (QStringList{"NONAME1", "NONAME2", "NONAME3"}));
        QCOMPARE(marked, form->ActiveDocument()->Caption());
        for (QAction *a : menu(*form, "Window1")->actions())
            if (a->text() == QLatin1String("NONAME1"))
                a->trigger();
        QCOMPARE(form->ActiveDocument()->Caption(), QStringLiteral("NONAME1"));

        item(*form, "WindowMinimizeItem")->trigger();
        for (auto *d : docs)
            QVERIFY(d->isMinimized());
        item(*form, "WindowArrangeItem")->trigger();
        // QRect::bottom is y + height - 1, so a child resting on the lower edge of a viewport of
        // height h has its bottom at h - 1.
        for (auto *d : docs)
            QCOMPARE(d->geometry().bottom(), form->findChild<QMdiArea *>()->viewport()->height() - 1);
    }

    void aboutBoxIsModal()
    {
        make();
        QString caption;
        // Queued before the trigger, because the dialog is dealt with inside that call. The
        // callback looks at the dialog in place of a user.
        prompts->modals.push_back([&](QDialog &d) {
            caption = d.windowTitle();
            auto *ok = d.findChild<QPushButton *>("OKButton");
            return ok && ok->isDefault() && ok->text() == QLatin1String("OK");
        });
        item(*form, "HelpAboutItem")->trigger();
        QCOMPARE(caption, QStringLiteral("About"));
        // An empty queue shows that the About box really went through the prompts and that the
        // callback ran.
        QVERIFY(prompts->modals.empty());
        // The box is still a child of the main window after it has closed, so its labels can be
        // read here.
        auto *name = form->findChild<TAboutBox *>()->findChild<QLabel *>("ProductName");
        QCOMPARE(name->text(), QStringLiteral("Kestova"));
        QCOMPARE(form->findChild<TAboutBox *>()->findChild<QLabel *>("Version")->text(), QStringLiteral("1.0b"));
    }
};

// Supplies main with the application object the widgets need. The .moc file has to be included
// after the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that
// way.
QTEST_MAIN(MainTest)
#include "main_test.moc"
