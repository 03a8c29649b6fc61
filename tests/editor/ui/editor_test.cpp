// Editor windows as a programmer types in them: indentation, Undo, Go to
// Line, line numbers and braces, the Edit menu's additions, the editor
// options, where new windows go, and files other programs change on disk.
#include "editor/ui/Childwin.h"
#include "files/ui/DiskWatch.h"
#include "editor/ui/EditorOptions.h"
#include "search/ui/FindReplace.h"
#include "editor/ui/GoToLine.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "editor/caretplace.h"
#include "uitest.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <memory>

// Drives the real main form through menus, keys and files on disk, then compares the editor's
// bytes, the caret, the notes and the questions asked. QtTest runs init and cleanup around each
// test and each row of its _data slot, so a test starts with its own directory, settings file,
// prompts and form. A test first queues dialog handlers in modals or answers in yesNoAnswers, and
// then triggers the command that needs them. For a change by another program it writes the file
// behind the form's back, and checkDisk then makes the form look.
class EditorTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    // The form is handed a reference to the prompts, so it is declared after them and is destroyed
    // before them.
    std::unique_ptr<TMainForm> form;

    QString path(const QString &name) const { return dir->filePath(name); }
    // Also called for a second start in the same directory, where the new form reads back the
    // settings the first one stored.
    void start()
    {
        form = std::make_unique<TMainForm>(*prompts, QStringList{"kestova"});
        showAndStart(*form);
    }
    // Writes over a file of that name if there is one, then relies on the newly opened window
    // being the active one.
    TMDIChild *open(const QString &name, const QByteArray &bytes)
    {
        writeAll(path(name), bytes);
        form->OpenEditor(path(name), true);
        return form->ActiveEditor();
    }
    // Copies the bytes, because the view looks at text the editor owns and need not stay valid
    // across the next edit.
    QByteArray text(const TMDIChild *child) const
    {
        const std::string_view bytes = child->RichEdit1->Bytes();
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    // What a return to the program runs; the watcher's report of a change
    // may come a moment after the change itself.
    void checkDisk() { part<TDiskWatch>(*form, "DiskWatch")->Check(); }
    // The kernel queued its reports as the files were written; one turn of
    // the event loop hands them all to the watcher.
    static void deliverWatcherReports() { QCoreApplication::processEvents(); }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // Set before start(), so that the form keeps its settings in this test's directory and
        // leaves the user's own alone.
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
        writeAll(dir->filePath("TOLVANE.INI"), ""); // not a first start
        // Fresh prompts keep unused answers and recorded questions from reaching the next test.
        prompts = std::make_unique<ScriptedPrompts>();
        start();
    }
    void cleanup()
    {
        // A test may end, or fail, with edited text. Marking it unmodified keeps the form from
        // asking about unsaved changes when no answer is queued.
        for (auto *d : form->Documents())
            d->RichEdit1->SetModified(false);
        // The form goes before the directory, since its windows still refer to files in there.
        form.reset();
        dir.reset();
    }

    void editMenuAddsItemsAfterTheOriginalOnesWithTheirKeys()
    {
        QStringList edit;
        // Separators are compared too, as "-", so an item that lands in the wrong group fails.
        for (QAction *a : menu(*form, "Edit1")->actions())
            edit << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(edit, (QStringList{"Cu&t", "&Copy", "&Paste", "-", "Search", "Replace", "-", "&Font", "-", "Undo",
                                    "Redo", "Select All", "-", "Go to Line...", "Find Next", "-",
                                    "Editor Options..."}));
        const struct { const char *item, *keys; } rows[] = {
            {"FileNewItem", "Ctrl+N"},           {"FileOpenItem", "Ctrl+O"},
            {"FileSaveItem", "Ctrl+S"},          {"FileSaveAsItem", "Ctrl+Shift+S"},
            {"FileCloseItem", "Ctrl+W"},         {"FileExitItem", "Ctrl+Q"},
            {"CutItem", "Ctrl+X"},               {"CopyItem", "Ctrl+C"},
            {"PasteItem", "Ctrl+V"},             {"SearchItem", "Ctrl+F"},
            {"ReplaceItem", "Ctrl+H"},           {"CompileItem", "Ctrl+F9; F9"},
            {"UndoItem", "Ctrl+Z"},              {"RedoItem", "Ctrl+Shift+Z; Ctrl+Y"},
            {"SelectAllItem", "Ctrl+A"},         {"GoToLineItem", "Ctrl+G"},
            {"FindNextItem", "F3"},              {"EditorOptionsItem", ""},
        };
        // The whole list of keys is compared: the second one, such as F9 for Compile, has to be
        // there, and one too many fails.
        for (const auto &row : rows)
            QCOMPARE(QKeySequence::listToString(item(*form, row.item)->shortcuts()), QString(row.keys));
        QCOMPARE(item(*form, "UndoItem")->statusTip(), QStringLiteral("Undo the last change"));
        // The original captions and hints stay as they were.
        QCOMPARE(item(*form, "CompileItem")->text(), QStringLiteral("Compile"));
        QCOMPARE(item(*form, "CompileItem")->statusTip(), QStringLiteral("Compile Java Code"));

        // A key reaches its command while the text has the focus.
        TMDIChild *child = open("A.java", "one\ntwo\n");
        // Shortcuts work in the active window, so the key press has to wait until the window
        // system has made the form active.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        child->RichEdit1->setFocus();
        // Queued before the key press, because the dialog is modal and runs inside it. The empty
        // queue afterwards shows that the key did open a dialog.
        prompts->modals.push_back([](QDialog &d) { return QString(d.metaObject()->className()) == "TGoToLineForm"; });
        QTest::keyClick(child->RichEdit1, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(prompts->modals.empty());
    }

    void typingKeepsIndentationAndUndoTakesItBackInOneStep_data()
    {
        // The test puts the caret at the end of file, so its last line is the one the keys act on.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("keys"); // '\n' is Return
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("after a brace") << QByteArray("class A {") << QByteArray("\n") << QByteArray("class A {\n    ");
        QTest::newRow("blanks kept") << QByteArray("    int x;") << QByteArray("\n") << QByteArray("    int x;\n    ");
        QTest::newRow("tab file") << QByteArray("class A {\n\tvoid f() {") << QByteArray("\n")
                                  << QByteArray("class A {\n\tvoid f() {\n\t\t");
        // The new line takes the file's own CRLF, and its indent is the two blanks above plus a
        // level of four.
        QTest::newRow("crlf file") << QByteArray("a {\r\n  b {") << QByteArray("\n")
                                   << QByteArray("a {\r\n  b {\r\n      ");
        // The last line holds blanks only, so the brace goes back from column 4 to 0.
        QTest::newRow("closing brace") << QByteArray("a {\n    b;\n    ") << QByteArray("}")
                                       << QByteArray("a {\n    b;\n}");
        QTest::newRow("closing brace, tabs") << QByteArray("a {\n\tb {\n\t\tc;\n\t\t") << QByteArray("}")
                                             << QByteArray("a {\n\tb {\n\t\tc;\n\t}");
        // Text stands before the brace, so the indent stays as it is.
        QTest::newRow("brace after text") << QByteArray("    x") << QByteArray("}") << QByteArray("    x}");
    }
    void typingKeepsIndentationAndUndoTakesItBackInOneStep()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, keys);
        QFETCH(QByteArray, result);
        TMDIChild *child = open("T.java", file);
        child->RichEdit1->SetSelection(file.size(), 0);
        for (const char key : keys) {
            if (key == '\n')
                QTest::keyClick(child->RichEdit1, Qt::Key_Return);
            else
                QTest::keyClicks(child->RichEdit1, QString(QLatin1Char(key)));
        }
        QCOMPARE(text(child), result);
        QCOMPARE(child->RichEdit1->SelStart(), result.size()); // the caret after the indentation
        // A single Undo has to bring back the file as it was opened, so the typed key and the
        // blanks added or removed with it must form one undo step.
        item(*form, "UndoItem")->trigger();
        QCOMPARE(text(child), file);
        item(*form, "RedoItem")->trigger();
        QCOMPARE(text(child), result);
    }

    void goToLineTakesLineAndColumnAndRefusesTheRest()
    {
        TMDIChild *child = open("G.java", "first\nsecond\n\tthird\nlast\n");
        // Types into the dialog and returns the text of its problem label, which is empty when the
        // place was taken. The dialog is modal, so the handler runs inside trigger(), while the
        // local variable it writes to is still alive.
        const auto goTo = [&](const QString &typed) {
            QString problem;
            prompts->modals.push_back([&](QDialog &d) {
                part<QLineEdit>(d, "LineEdit")->setText(typed);
                // A refusal keeps the dialog's result from becoming Accepted. The handler then
                // returns false, which ends the dialog as cancelled, so the label is read before
                // that.
                d.accept();
                problem = part<QLabel>(d, "Problem")->text();
                return d.result() == QDialog::Accepted;
            });
            item(*form, "GoToLineItem")->trigger();
            return problem;
        };
        QCOMPARE(goTo("3:3"), QString());
        QCOMPARE(child->RichEdit1->CaretLineColumn(), std::pair(3LL, 3LL)); // the tab is one column
        QCOMPARE(goTo("2"), QString());
        QCOMPARE(child->RichEdit1->CaretLineColumn(), std::pair(2LL, 1LL));
        // Four lines end in a newline, and the empty line after the last of them does not count as
        // a place to go to.
        QCOMPARE(goTo("99"), QString()); // past the end: the last line
        QCOMPARE(child->RichEdit1->CaretLineColumn(), std::pair(4LL, 1LL));
        QCOMPARE(goTo("1:99"), QString()); // past the line's end: its end
        QCOMPARE(child->RichEdit1->CaretLineColumn(), std::pair(1LL, 6LL));
        QCOMPARE(goTo("two"), QStringLiteral("The line must be a number."));
        QCOMPARE(child->RichEdit1->CaretLineColumn(), std::pair(1LL, 6LL)); // nothing moved
        // The panel pads the line to four places and the column to three. It may be updated a
        // moment after the caret has moved, so the check waits for it.
        QTRY_COMPARE(child->PanelText(0), QStringLiteral("   1:  6 "));
    }

    void lineNumbersFollowTheLineCountAndBracesAreMatched()
    {
        TMDIChild *child = open("L.java", "f(a{b});\n");
        TRichEdit &edit = *child->RichEdit1;
        const int small = edit.marginWidth(0);
        QVERIFY(small > 0);
        // An equal start and end inserts without removing anything. The line count goes from one
        // digit to six, so the margin has to widen.
        edit.ReplaceRange(edit.Bytes().size(), edit.Bytes().size(), std::string(123456, '\n'));
        QTRY_VERIFY(edit.marginWidth(0) > small);

        // In "f(a{b});" the braces sit at 1, 3, 5 and 6. The brace beside the caret comes first in
        // the pair and its partner second, hence 6 and 1 for a caret behind the last one. Two
        // times -1 means that no brace is lit.
        const struct { long long caret; std::pair<long long, long long> braces; } rows[] = {
            {2, {1, 6}},   // after '('
            {1, {1, 6}},   // before it
            {4, {3, 5}},   // after '{'
            {7, {6, 1}},   // after ')'
            {8, {-1, -1}}, // after ';'
        };
        for (const auto &row : rows) {
            edit.SetSelection(row.caret, 0);
            QTRY_COMPARE(edit.HighlightedBraces(), row.braces);
        }
        // The text behind the new brace is balanced, so the one at 0 finds no partner and the
        // second value stays -1.
        edit.ReplaceRange(0, 0, "{");
        edit.SetSelection(1, 0);
        QTRY_COMPARE(edit.HighlightedBraces(), std::pair(0LL, -1LL)); // unmatched
    }

    void editorOptionsAreAppliedAndKept()
    {
        // All four values differ from their defaults, so a setting that is not applied or not
        // stored shows.
        prompts->modals.push_back([](QDialog &d) {
            part<QCheckBox>(d, "HighlightingBox")->setChecked(false);
            part<QCheckBox>(d, "LineNumbersBox")->setChecked(false);
            part<QSpinBox>(d, "TabWidthEdit")->setValue(8);
            part<QCheckBox>(d, "IndentTabsBox")->setChecked(true);
            return true;
        });
        // Opened before the options change, to see that a window already on screen follows it.
        TMDIChild *before = open("Before.java", "class A {");
        QCOMPARE(before->RichEdit1->ShownLanguage(), kestova::Language::Java);
        item(*form, "EditorOptionsItem")->trigger();
        QCOMPARE(before->RichEdit1->ShownLanguage(), kestova::Language::None);
        QCOMPARE(before->RichEdit1->marginWidth(0), 0);
        QCOMPARE(before->RichEdit1->tabWidth(), 8);
        // The settings file was empty at the start, so both sections were written by the program.
        // The editor's one must come after [Options], with a blank line before it.
        const QByteArray ini = readAll(path("TOLVANE.INI"));
        QVERIFY2(ini.contains("\n\n[Editor]\nHighlighting=0\nLineNumbers=0\nTabWidth=8\nIndentWithTabs=1\n"), ini);
        QVERIFY(ini.indexOf("[Options]") < ini.indexOf("[Editor]"));

        // The next start reads them back; a file that tells nothing indents with tabs.
        before->RichEdit1->SetModified(false);
        // The assignment in start() builds the new form before it destroys the old one. Ending the
        // old one here keeps the two from overlapping, as in a real restart.
        form.reset();
        start();
        TMDIChild *after = open("After.java", "class A {");
        QCOMPARE(after->RichEdit1->marginWidth(0), 0);
        QCOMPARE(after->RichEdit1->ShownLanguage(), kestova::Language::None);
        QCOMPARE(after->RichEdit1->tabWidth(), 8);
        after->RichEdit1->SetSelection(9, 0);
        QTest::keyClick(after->RichEdit1, Qt::Key_Return);
        QCOMPARE(text(after), QByteArray("class A {\n\t"));
        // Starts as false, so the test also fails when no dialog appears or when it is of another
        // class, for which the cast gives null.
        bool shownAsStored = false;
        prompts->modals.push_back([&](QDialog &d) {
            const auto *options = qobject_cast<TEditorOptionsForm *>(&d);
            shownAsStored = options && !options->LineNumbersBox->isChecked() && options->TabWidthEdit->value() == 8 &&
                            options->IndentTabsBox->isChecked() && !options->HighlightingBox->isChecked();
            return false;
        });
        item(*form, "EditorOptionsItem")->trigger();
        QVERIFY(shownAsStored);
    }

    void newWindowsCascadeOverMostOfTheFrameAndFollowAMaximizedOne()
    {
        form->resize(1000, 800);
        auto *area = part<QMdiArea>(*form, "MdiArea");
        // New windows are sized from the area, so it is measured after the frame's new size has
        // reached it.
        QTRY_VERIFY(area->viewport()->width() > 700);
        const QSize room = area->viewport()->size();
        item(*form, "FileNewItem")->trigger();
        const QRect first = form->ActiveEditor()->geometry();
        QCOMPARE(first.topLeft(), QPoint(0, 0));
        // About three quarters of the area.
        const double share = double(first.width()) * first.height() / (double(room.width()) * room.height());
        // The sides are about 0.866 of the area's, and 0.866 squared is 0.75; the bounds leave
        // room for rounding.
        QVERIFY2(share > 0.7 && share < 0.8, qPrintable(QString::number(share)));
        item(*form, "FileNewItem")->trigger();
        const QRect second = form->ActiveEditor()->geometry();
        QVERIFY(second.x() > first.x() && second.y() > first.y());
        QCOMPARE(second.size(), first.size());

        // The state of the active window decides here: the next one opens maximized too, instead
        // of taking the next step of the cascade.
        form->ActiveEditor()->showMaximized();
        item(*form, "FileNewItem")->trigger();
        QVERIFY(form->ActiveEditor()->isMaximized());
    }

    void unmodifiedWindowReloadsKeepingItsPlace()
    {
        QByteArray lines;
        for (int i = 1; i <= 200; ++i)
            lines += "line " + QByteArray::number(i) + "\n";
        TMDIChild *child = open("R.java", lines);
        child->RichEdit1->GoToPlace(150, 3);
        writeAll(path("R.java"), "changed\n" + lines);
        // QTRY evaluates the whole expression again on each attempt, so the disk is checked anew
        // until the change has been noticed.
        QTRY_VERIFY((checkDisk(), text(child).startsWith("changed\n")));
        QVERIFY(!child->RichEdit1->Modified());
        QCOMPARE(child->RichEdit1->CaretLineColumn(), std::pair(150LL, 3LL));
        QVERIFY(prompts->yesNoQuestions.isEmpty());

        // Shorter now: the caret goes as far as the text allows.
        writeAll(path("R.java"), "one\ntwo\n");
        QTRY_VERIFY((checkDisk(), text(child) == "one\ntwo\n"));
        QCOMPARE(child->RichEdit1->CaretLineColumn().first, 2LL);

        // Our own save is no outside change.
        child->RichEdit1->ReplaceRange(0, 0, "ours ");
        item(*form, "FileSaveItem")->trigger();
        // The save causes watcher reports of its own. They are delivered first, so that the check
        // has to recognise the write as the window's own.
        deliverWatcherReports();
        checkDisk();
        QCOMPARE(text(child), QByteArray("ours one\ntwo\n"));
        QVERIFY(prompts->yesNoQuestions.isEmpty());
        // ... and the file is still watched after it.
        writeAll(path("R.java"), "theirs\n");
        QTRY_VERIFY((checkDisk(), text(child) == "theirs\n"));
    }

    void modifiedWindowsAreAskedAboutOnce()
    {
        TMDIChild *a = open("A.java", "a\n");
        TMDIChild *b = open("B.java", "b\n");
        a->RichEdit1->ReplaceRange(0, 0, "mine ");
        writeAll(path("A.java"), "theirs a\n");
        // The question is asked inside checkDisk(), so the answer has to be waiting before the
        // first check.
        prompts->yesNoAnswers = {false};
        QTRY_VERIFY((checkDisk(), !prompts->yesNoQuestions.isEmpty()));
        QCOMPARE(prompts->yesNoQuestions,
                 QStringList{path("A.java") + " has been changed on disk.  Reload it and lose your changes?"});
        QCOMPARE(text(a), QByteArray("mine a\n")); // No keeps the text, and asks no more
        // Nothing was written since the refusal, so the same change must not be asked about again.
        checkDisk();
        QCOMPARE(prompts->yesNoQuestions.size(), 1);

        b->RichEdit1->ReplaceRange(0, 0, "mine ");
        writeAll(path("A.java"), "again a\n");
        writeAll(path("B.java"), "theirs b\n");
        // Cleared so that the count below covers this round alone. The first change to A was
        // refused, but the later write is a new change and is asked about again.
        prompts->yesNoQuestions.clear();
        prompts->yesNoAnswers = {true};
        // Both reported before the check, so one question names both.
        deliverWatcherReports();
        checkDisk();
        QCOMPARE(prompts->yesNoQuestions.size(), 1);
        QVERIFY(prompts->yesNoQuestions.front().contains(path("A.java")));
        QVERIFY(prompts->yesNoQuestions.front().contains(path("B.java")));
        QCOMPARE(text(a), QByteArray("again a\n"));
        QCOMPARE(text(b), QByteArray("theirs b\n"));
        QVERIFY(!a->RichEdit1->Modified() && !b->RichEdit1->Modified());
    }

    // Save looks at the file first: what another program wrote since the
    // window read it is written over only when the user says so.
    void saveAsksBeforeWritingOverAnotherProgramsChange()
    {
        TMDIChild *child = open("S.java", "ours\n");
        child->RichEdit1->ReplaceRange(0, 0, "edited ");
        // Another program, writing the file in place while the window is
        // not looked at again.
        QCOMPARE(QProcess::execute("/bin/sh", {"-c", "printf 'theirs\\n' > \"$1\"", "sh", path("S.java")}), 0);
        // Neither checkDisk() nor a turn of the event loop comes between the outside write and
        // Save, so Save itself has to find the change.
        const QString question = path("S.java") + " was changed on disk by another program. Save over it?";

        prompts->yesNoAnswers = {false};
        item(*form, "FileSaveItem")->trigger();
        QCOMPARE(prompts->yesNoQuestions, QStringList{question});
        QCOMPARE(prompts->yesNoTitles, QStringList{"Tolvane"});
        QCOMPARE(readAll(path("S.java")), QByteArray("theirs\n"));
        QVERIFY(child->RichEdit1->Modified());

        // Closing, Yes to saving, No to writing over theirs: the window stays.
        prompts->answers = {Prompts::Answer::Yes};
        // Two queues are in play: answers serves the question whether to save on closing,
        // yesNoAnswers the one about writing over the other program's text.
        prompts->yesNoAnswers = {false};
        QVERIFY(!child->CloseQuery());
        // The list is not cleared in this test, so it counts one question from Save and one from
        // closing.
        QCOMPARE(prompts->yesNoQuestions.size(), 2);
        QCOMPARE(readAll(path("S.java")), QByteArray("theirs\n"));

        prompts->yesNoAnswers = {true};
        item(*form, "FileSaveItem")->trigger();
        QCOMPARE(readAll(path("S.java")), QByteArray("edited ours\n"));
        QVERIFY(!child->RichEdit1->Modified());
        // Our own save is no change of another's.
        child->RichEdit1->ReplaceRange(0, 0, "again ");
        item(*form, "FileSaveItem")->trigger();
        // Still the three from the refused Save, the close and the accepted Save. The last Save
        // asked nothing, because the file was as the window had left it.
        QCOMPARE(prompts->yesNoQuestions.size(), 3);
        QCOMPARE(readAll(path("S.java")), QByteArray("again edited ours\n"));
        QVERIFY(prompts->errors.isEmpty());
    }

    void oneLongLineIsShownPlainAndKeepsItsBytes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("noted"); // a coloured language is not coloured, and it says why
        QTest::newRow("page") << "page.html" << true;
        QTest::newRow("text") << "data.txt" << false;
    }
    void oneLongLineIsShownPlainAndKeepsItsBytes()
    {
        QFETCH(QString, name);
        QFETCH(bool, noted);
        QByteArray line;
        // One piece is 43 bytes but 41 characters long, as é takes two bytes in UTF-8, so a column
        // counted in bytes would come out too high. No newline goes in, which leaves a single line
        // of at least 200 KB.
        while (line.size() < 200 * 1024)
            line += "<li class=\"c\"><a href=\"#caf\xC3\xA9\">t\xC3\xA9</a></li>";
        TMDIChild *child = open(name, line);
        TRichEdit &edit = *child->RichEdit1;
        QVERIFY(edit.LongLines());
        QCOMPARE(edit.ShownLanguage(), kestova::Language::None);
        auto *note = part<QLabel>(*child, "ColourNote");
        // isHidden() asks about the label itself, whatever the state of the windows around it.
        QCOMPARE(!note->isHidden(), noted);

        // Keys at the end and in the middle go in; the column counts characters.
        const auto columnAfter = [](const QByteArray &bytes) { return QString::fromUtf8(bytes).size() + 1LL; };
        edit.setFocus();
        edit.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QTest::keyClick(&edit, Qt::Key_X);
        QCOMPARE(edit.CaretLineColumn(), std::pair(1LL, columnAfter(line + "x")));
        // A '<' starts a new character, so the caret cannot land between the two bytes of an é.
        // The position sent below counts bytes, as indexOf does.
        const qsizetype middle = line.indexOf('<', line.size() / 2);
        edit.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(middle));
        QTest::keyClick(&edit, Qt::Key_Y);
        const QByteArray typed = line.left(middle) + "y" + line.mid(middle) + "x";
        QCOMPARE(text(child), typed);
        QTRY_COMPARE(child->PanelText(0),
                     QString::fromStdString(kestova::lineColumnText(1, columnAfter(line.left(middle) + "y"))));
        // An edit before the caret that leaves it where it is in the text
        // counts too.
        edit.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "\xC3\xA9");
        // The inserted é is two bytes but one character, so the column grows by one.
        QCOMPARE(edit.CaretLineColumn(), std::pair(1LL, columnAfter("\xC3\xA9" + line.left(middle) + "y")));
        // Takes the same two bytes out again, so that the saved file can be compared with typed.
        edit.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 0UL, 2L);
        item(*form, "FileSaveItem")->trigger();
        QCOMPARE(readAll(path(name)), typed);

        // With highlighting off there is nothing to explain.
        edit.SetHighlighting(false);
        QVERIFY(note->isHidden());
    }

    void deletedFileIsNotedAndSaveWritesItAgain()
    {
        TMDIChild *child = open("D.java", "keep me\n");
        auto *note = part<QLabel>(*child, "DiskNote");
        QVERIFY(note->isHidden());
        QVERIFY(QFile::remove(path("D.java")));
        QTRY_VERIFY((checkDisk(), !note->isHidden()));
        QVERIFY(note->text().contains("Deleted on disk"));
        QCOMPARE(text(child), QByteArray("keep me\n"));
        QVERIFY(child->RichEdit1->Modified()); // closing now would lose it: it asks
        QVERIFY(prompts->yesNoQuestions.isEmpty());

        item(*form, "FileSaveItem")->trigger();
        QCOMPARE(readAll(path("D.java")), QByteArray("keep me\n"));
        // The note goes away with the save, since the file exists again.
        QVERIFY(note->isHidden());
        // Watched again: a later outside change is seen.
        writeAll(path("D.java"), "back\n");
        QTRY_VERIFY((checkDisk(), text(child) == "back\n"));
    }

    // Every way text enters a Latin-1 document lets a character in only when
    // the document can hold it: otherwise the bytes stay as they were (also
    // on disk after Save), the window beeps and its status bar says why.
    void latin1DocumentTakesOnlyWhatItCanHold_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("refused"); // the character the note names; empty when it went in
        // Latin-1 ends at U+00FF: é is U+00E9 and fits, while U+20AC and U+0105 lie above it.
        const struct { const char *way, *text, *refused; } rows[] = {
            {"typed", "\u00e9", ""},           {"typed", "\u20ac", "\u20ac"},
            {"typed", "\u0105", "\u0105"},    {"composed", "\u00e9", ""},
            {"composed", "\u20ac", "\u20ac"}, {"menu paste", "\u00e9t\u00e9", ""},
            {"menu paste", "\u00e9 \u20ac", "\u20ac"}, // mixed: none of it goes in
            {"shift+insert", "\u0105", "\u0105"}, {"dropped", "\u00e9", ""},
            {"dropped", "x\u20ac", "\u20ac"}, {"replaced", "\u00e9", ""},
            {"replaced", "\u20ac", "\u20ac"},
        };
        for (const auto &row : rows)
            QTest::addRow("%s %s", row.way, row.text) << row.way << QString::fromUtf8(row.text) << QString::fromUtf8(row.refused);
    }
    void latin1DocumentTakesOnlyWhatItCanHold()
    {
        QFETCH(QString, way);
        QFETCH(QString, entered);
        QFETCH(QString, refused);
        // In UTF-8 the byte E9 begins a character of three bytes, but a newline follows it here,
        // so the file cannot be read that way.
        const QByteArray file("caf\xe9\n"); // not UTF-8: shown as Latin-1
        TMDIChild *child = open("L.txt", file);
        TRichEdit *edit = child->RichEdit1;
        QVERIFY(!edit->IsUtf8());
        edit->SetSelection(0, 0);
        if (way == "typed") {
            // The event carries the character as its text. The key code is its upper-case form, as
            // Qt reports letter keys.
            QKeyEvent press(QEvent::KeyPress, entered.toUpper().at(0).unicode(), Qt::NoModifier, entered);
            QApplication::sendEvent(edit, &press);
        } else if (way == "composed") {
            // A commit string without a preedit stands for text that an input method hands over as
            // final.
            QInputMethodEvent composed;
            composed.setCommitString(entered);
            QApplication::sendEvent(edit, &composed);
        } else if (way == "menu paste" || way == "shift+insert") {
            // Both ways read the same clipboard; they differ in going through the menu command or
            // through the editor's own key handling.
            QApplication::clipboard()->setText(entered);
            if (way == "menu paste")
                item(*form, "PasteItem")->trigger();
            else
                QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (way == "dropped") {
            QMimeData mime;
            mime.setText(entered);
            // The point is the pixel place of position 0, moved by one pixel into the text, so the
            // drop lands at the start as the other entries do.
            const QPoint at(static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 0L)) + 1,
                            static_cast<int>(edit->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 0L)) + 1);
            // Drag events go to the viewport, where a scroll area receives them. In a real drag a
            // refused enter is followed by no drop, and the user would not learn the reason.
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit->viewport(), &enter);
            QVERIFY2(enter.isAccepted(), "the drop must be let through to say why");
            QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit->viewport(), &drop);
        } else {
            ReplaceStep(child, QStringLiteral("caf"), entered, true, false, *prompts);
        }

        // Replacing takes the three bytes of "caf" away, so é leaves the bytes E9 E9 and a
        // newline. The other ways put their text in front of the file, and a refusal leaves the
        // file as it was.
        const QByteArray expected = refused.isEmpty()
            ? entered.toLatin1() + (way == "replaced" ? file.mid(3) : file)
            : file;
        QCOMPARE(text(child), expected);
        QCOMPARE(edit->Modified(), refused.isEmpty());
        item(*form, "FileSaveItem")->trigger();
        QCOMPARE(readAll(path("L.txt")), expected);
        auto *note = part<QLabel>(*child, "InputNote");
        if (refused.isEmpty()) {
            QVERIFY(note->isHidden());
            QCOMPARE(prompts->beeps, 0);
            return;
        }
        // Looked at after Save, so the note has to outlast saving.
        QVERIFY(note->isVisible());
        // The code is written in upper-case hex, filled up to four digits: 105 becomes U+0105.
        QCOMPARE(note->text(), QStringLiteral("Latin-1 document: \"%1\" (U+%2) cannot be stored; nothing was changed")
                                   .arg(refused)
                                   .arg(QString::number(refused.at(0).unicode(), 16).rightJustified(4, u'0').toUpper()));
        QCOMPARE(prompts->beeps, 1);
        QVERIFY(prompts->messages.isEmpty());
        // The note stays until text goes in again.
        QTest::keyClicks(edit, "x");
        QVERIFY(note->isHidden());
        // The refusal left the caret at the start with nothing selected, so x goes in front of the
        // untouched text.
        QCOMPARE(text(child), "x" + file);
    }

    // An input method shows what is being composed in the text itself; what
    // a Latin-1 document cannot hold is not shown, quietly, until committed.
    void compositionALatin1DocumentCannotHoldIsNotShown()
    {
        const QByteArray file("caf\xe9\n");
        TMDIChild *child = open("C.txt", file);
        TRichEdit *edit = child->RichEdit1;
        edit->SetSelection(0, 0);
        // Sends one step of an input method: preedit is the text still being composed, commit the
        // text that is final.
        const auto compose = [edit](const QString &preedit, const QString &commit) {
            QInputMethodEvent event(preedit, {});
            event.setCommitString(commit);
            QApplication::sendEvent(edit, &event);
        };
        compose(QStringLiteral("\u00e9"), {});
        QCOMPARE(text(child), "\xe9" + file);
        // A new preedit takes the place of the last one. One of its characters does not fit, so
        // none of it is shown, and the é shown before goes away too.
        compose(QStringLiteral("\u00e9\u20ac"), {});
        QCOMPARE(text(child), file);
        QCOMPARE(prompts->beeps, 0);
        // The commit has to leave a single é: a composed one left over would show as a second E9
        // byte.
        compose({}, QStringLiteral("\u00e9"));
        QCOMPARE(text(child), "\xe9" + file);
    }
};

// Makes a main function that sets up a QApplication and runs the slots. The .moc file is included
// below because a class with Q_OBJECT that is defined in a .cpp needs its generated code in the
// same unit.
QTEST_MAIN(EditorTest)
#include "editor_test.moc"
