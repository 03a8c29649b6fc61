// The Test Cases window end to end, with the real javac and java.
#include "app/ui/Main.h"
#include "editor/ui/Childwin.h"
#include "editor/ui/RichEdit.h"
#include "run/ui/RunOutForm.h"
#include "testcases/ui/TestCases.h"
#include "uitest.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <memory>
#include <sys/stat.h>

namespace {

// In milliseconds. Wide, as a wait may cover both the compiler and the program starting; it costs
// nothing when things go well, since each wait ends as soon as its condition holds.
constexpr int javaTimeout = 60000;

// Adds the numbers of each line of its input; a line that is no number ends it with an exception.
const QByteArray adder = "import java.util.Scanner;\n"
                         "public class Adder {\n"
                         "    public static void main(String[] args) {\n"
                         "        Scanner in = new Scanner(System.in);\n"
                         "        while (in.hasNextLine()) {\n"
                         "            int sum = 0;\n"
                         "            for (String word : in.nextLine().trim().split(\" +\"))\n"
                         "                sum += Integer.parseInt(word);\n"
                         "            System.out.println(sum);\n"
                         "        }\n"
                         "    }\n"
                         "}\n";

// The texts of one column from the top row down. Every row must have an item in that column.
QStringList column(const QTableWidget *table, int c)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, c)->text();
    return texts;
}

// Compared as bytes and not as decoded text, so that line breaks and blanks count as they are. The
// result is a copy of its own.
QByteArray bytesOf(const TRichEdit *text)
{
    const auto bytes = text->Bytes();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

bool marked(TRichEdit *text, long line)
{
    // Scintilla answers with a mask that has one bit per marker number, so this asks for marker
    // 20, the one looked for on differing lines. Lines count from 0.
    return text->SendScintilla(QsciScintillaBase::SCI_MARKERGET, static_cast<unsigned long>(line)) & (1 << 20);
}

} // namespace

// Qt Test runs init() and cleanup() around every test slot, so each test has its own folder,
// prompts and main window. A test writes a source and its cases, opens the window with testCases()
// and waits on the table or the summary, then compares widgets, files and the prompts shown.
// Opening the window already starts a run, so tests that click something wait for that run to end
// first.
class TestCasesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> dir;
    // Declared before the form, which is built with a reference to it: members are destroyed in
    // reverse order, so the prompts outlast the form.
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<TMainForm> form;

    // F7 on the source's editor; the window it shows.
    TTestCasesForm *testCases(const QString &source)
    {
        form->OpenEditor(source, true);
        item(*form, "TestCasesItem")->trigger();
        auto *found = form->findChild<TTestCasesForm *>();
        // QVERIFY returns nothing and so cannot be used in a function that returns a pointer.
        // Ending the program here is better than a null pointer in the caller.
        if (!found)
            qFatal("no Test Cases window for %s", qPrintable(source));
        return found;
    }

    // The program started, or started again, over the same folder and settings.
    void startProgram()
    {
        // The new form is built before the assignment destroys the old one, so settings must be on
        // the disk by then: addEditAndExact closes the old form first, timeLimitAndStop writes the
        // profile itself. Pointers to the old form's windows are dead after this.
        form = std::make_unique<TMainForm>(*prompts, QStringList{"kestova"});
        showAndStart(*form);
    }

private slots:
    void init()
    {
        dir = std::make_unique<TestFolder>();
        prompts = std::make_unique<ScriptedPrompts>();
        startProgram();
    }
    // No run is left going, and nothing is left to ask about.
    void cleanup()
    {
        // The form goes before the folder, so its windows close while their files are still there.
        form.reset();
        dir.reset();
    }

    void theMenuItem()
    {
        QAction *tests = item(*form, "TestCasesItem");
        QCOMPARE(tests->text(), QStringLiteral("Test Cases"));
        QCOMPARE(tests->shortcut(), QKeySequence(Qt::Key_F7));
        QCOMPARE(tests->statusTip(), QStringLiteral("Run the program against its test cases"));
        const auto items = menu(*form, "Run1")->actions();
        // The neighbours are counted from the item's own place, so entries added elsewhere in the
        // menu do not matter. The order wanted is Stop, a separator, Interactions, Test Cases.
        const auto at = items.indexOf(tests);
        QCOMPARE(items.at(at - 1)->objectName(), QStringLiteral("InteractionsItem"));
        QVERIFY(items.at(at - 2)->isSeparator());
        QCOMPARE(items.at(at - 3)->objectName(), QStringLiteral("StopItem"));
        // No file is open right after the start, so the command has nothing to work on; a new one
        // is enough to enable it.
        QVERIFY(!tests->isEnabled());
        item(*form, "FileNewItem")->trigger();
        QVERIFY(tests->isEnabled());
    }

    // Compiled first, every case run: each verdict, its time, the summary,
    // and a wrong answer's lines side by side.
    void runAllGivesVerdicts()
    {
        const QString source = dir->write("Adder.java", adder);
        dir->write("Adder.tests/1.in", "1 2\n3 4\n");
        dir->write("Adder.tests/1.out", "3\n7\n");
        // The second line adds up to 8 while the expected output below says 7, so this case goes
        // wrong in the middle line only.
        dir->write("Adder.tests/2.in", "1 2\n3 5\n4\n");
        dir->write("Adder.tests/2.ans", "3\n7\n4\n");
        dir->write("Adder.tests/3.in", "5 5\r\n");
        dir->write("Adder.tests/3.out", "10   \r\n\r\n"); // blanks, CR LF and an empty line: all ignored
        dir->write("Adder.tests/10.in", "2 2\n");       // no expected output
        // The first line is added and printed before the second one throws. The output is thus
        // just what is expected, and only Java's exit code 1 for an uncaught exception makes the
        // case fail.
        dir->write("Adder.tests/4.in", "1\nnot a number\n");
        dir->write("Adder.tests/4.out", "1\n");
        // A FIFO without a writer is said on its row, never opened for reading.
        QCOMPARE(::mkfifo(QFile::encodeName(dir->filePath("Adder.tests/5.in")).constData(), 0600), 0);
        TTestCasesForm *tests = testCases(source);
        QCOMPARE(tests->Caption(), QStringLiteral("Test Cases - Adder.java"));
        QCOMPARE(tests->CasesTable->accessibleName(), QStringLiteral("Cases"));
        QCOMPARE(tests->SummaryLabel->accessibleName(), QStringLiteral("Summary"));
        // Nothing was clicked: opening the window started the run. Cases 1 and 3 pass, while 2, 4
        // and 5 do not, which makes 2 of 5; case 10 has nothing to compare with and is told apart.
        // Waiting for the whole sentence also waits for the last case.
        QTRY_COMPARE_WITH_TIMEOUT(tests->SummaryLabel->text(), QStringLiteral("2 of 5 passed, 1 without expected output"),
                                  javaTimeout);
        QCOMPARE(prompts->messages, QStringList{source + " done compiling."});
        QCOMPARE(column(tests->CasesTable, 0), (QStringList{"1", "2", "3", "4", "5", "10"}));
        QCOMPARE(column(tests->CasesTable, 1),
                 (QStringList{"Passed", "Wrong answer", "Passed", "Runtime error (exit 1)",
                              "5.in: It is a named pipe (FIFO), not a regular file.", "Ran (no expected output)"}));
        const QStringList times = column(tests->CasesTable, 2);
        // Row 4 is the FIFO, which was never run and so has no time. The loop below leaves out
        // just that row and takes the 3 characters of " ms" off the others.
        QCOMPARE(times.at(4), QString());
        for (const QString &time : times.mid(0, 4) + times.mid(5))
            QVERIFY2(time.endsWith(" ms") && time.chopped(3).toInt() > 0, qPrintable(time));

        tests->CasesTable->setCurrentCell(1, 0);
        QCOMPARE(tests->DetailLabel->text(), QStringLiteral("line 2 differs: expected 7, got 8"));
        QCOMPARE(bytesOf(tests->InputText), QByteArray("1 2\n3 5\n4\n"));
        QCOMPARE(bytesOf(tests->ExpectedText), QByteArray("3\n7\n4\n"));
        QCOMPARE(bytesOf(tests->OutputText), QByteArray("3\n8\n4\n"));
        QVERIFY(tests->ExpectedText->isVisible() && tests->OutputText->isVisible());
        for (TRichEdit *text : {tests->ExpectedText, tests->OutputText}) {
            QVERIFY(!marked(text, 0));
            QVERIFY(marked(text, 1));
            QVERIFY(!marked(text, 2));
            QCOMPARE(text->CaretLineColumn().first, 2);
        }
        // This case wrote nothing to standard error, so there is no text to show; the case
        // selected next has an exception there.
        QVERIFY(!tests->ErrorText->isVisible());

        tests->CasesTable->setCurrentCell(3, 0);
        QCOMPARE(bytesOf(tests->OutputText), QByteArray("1\n"));
        QVERIFY(tests->ErrorText->isVisible());
        QVERIFY(bytesOf(tests->ErrorText).contains("NumberFormatException"));

        // The class is up to date now: the next run compiles nothing.
        tests->RunAllBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(tests->SummaryLabel->text(), QStringLiteral("2 of 5 passed, 1 without expected output"),
                                  javaTimeout);
        // The one message is from the first run. Another compile would have added a second.
        QCOMPARE(prompts->messages.size(), 1);
    }

    void aFailedCompileRunsNothing()
    {
        const QString source = dir->write("Broken.java", "public class Broken { void f() { int x = } }\n");
        // Input and expected output are both empty, so a program that ran and printed nothing
        // would pass. "Not run" can therefore only mean that the failed compile kept the case from
        // starting.
        dir->write("Broken.tests/1.in", "");
        dir->write("Broken.tests/1.out", "");
        TTestCasesForm *tests = testCases(source);
        QTRY_COMPARE_WITH_TIMEOUT(column(tests->CasesTable, 1), QStringList{"Not run"}, javaTimeout);
        QCOMPARE(prompts->messages, QStringList{source + " done compiling.\n\nPossible errors!"});
        QCOMPARE(tests->DetailLabel->text(), QStringLiteral("The compile failed: its output window says why."));
        // A case that was not run still counts in the total, so a failed compile never reads as a
        // success.
        QCOMPARE(tests->SummaryLabel->text(), QStringLiteral("0 of 1 passed"));
    }

    // Add writes a case, the texts are saved when the selection moves, and
    // Exact compares the bytes.
    void addEditAndExact()
    {
        const QString source = dir->write("Adder.java", adder);
        TTestCasesForm *tests = testCases(source);
        QCOMPARE(tests->SummaryLabel->text(), QStringLiteral("no test cases: press Add"));
        // A click on a disabled button does nothing at all, so the run begun by opening the window
        // must be over before Add is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(!tests->Running() && tests->AddBtn->isEnabled(), javaTimeout);
        QVERIFY(!tests->RunAllBtn->isEnabled());
        tests->AddBtn->click();
        QCOMPARE(column(tests->CasesTable, 0), QStringList{"1"});
        // Adding made the folder too. There is an input at once, empty, but no 1.out: an empty one
        // would mean that the program is expected to print nothing.
        QCOMPARE(readAll(dir->filePath("Adder.tests/1.in")), QByteArray(""));
        QVERIFY(!QFile::exists(dir->filePath("Adder.tests/1.out")));
        QTest::keyClicks(tests->InputText, "20 22");
        QTest::keyClick(tests->InputText, Qt::Key_Return);
        // The blank at the end and the missing line break are meant: the program prints "42\n",
        // which passes without Exact and differs only in blanks with it.
        QTest::keyClicks(tests->ExpectedText, "42 ");
        tests->AddBtn->click(); // the selection moves to the new case 2
        QCOMPARE(tests->CasesTable->currentRow(), 1);
        // The typed texts reach the disk under the case they were typed for, though the selection
        // is by now on case 2.
        QCOMPARE(readAll(dir->filePath("Adder.tests/1.in")), QByteArray("20 22\n"));
        QCOMPARE(readAll(dir->filePath("Adder.tests/1.out")), QByteArray("42 "));
        QCOMPARE(readAll(dir->filePath("Adder.tests/2.in")), QByteArray(""));

        tests->CasesTable->setCurrentCell(0, 0);
        tests->RunBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(tests->CasesTable->item(0, 1)->text(), QStringLiteral("Passed"), javaTimeout);
        // Run takes the selected case alone, so the other row still has no verdict.
        QCOMPARE(tests->CasesTable->item(1, 1)->text(), QString());
        tests->ExactBox->click();
        // Compared without waiting: the change of Exact judges the output already there anew and
        // does not run the program again.
        QCOMPARE(tests->CasesTable->item(0, 1)->text(), QStringLiteral("Wrong answer (blanks only)"));
        QCOMPARE(tests->DetailLabel->text(), QStringLiteral("line 1 differs only in blanks"));
        // Closing the form writes the settings, which are read back from the file here and by the
        // program started next.
        form->close();
        QVERIFY(readAll(qEnvironmentVariable("XDG_CONFIG_HOME") + "/TOLVANE.INI").contains("[Tests]\nTimeLimit=5\nExactCompare=1\n"));

        // Remove deletes its files, once the user says so.
        startProgram();
        tests = testCases(source);
        QVERIFY(tests->ExactBox->isChecked());
        // The program was started anew, so opening the window began another run; the case is
        // removed only once that is over.
        QTRY_VERIFY_WITH_TIMEOUT(!tests->Running(), javaTimeout);
        tests->CasesTable->setCurrentCell(0, 0);
        // Put in place before the click, because the question is asked and answered during it.
        prompts->yesNoAnswers = {true};
        tests->RemoveBtn->click();
        QCOMPARE(prompts->yesNoQuestions.last(), QStringLiteral("Remove the case 1?  1.in and 1.out will be deleted."));
        QVERIFY(!QFile::exists(dir->filePath("Adder.tests/1.in")));
        QVERIFY(!QFile::exists(dir->filePath("Adder.tests/1.out")));
        // The case left keeps its name: removing 1 does not turn 2 into 1.
        QCOMPARE(column(tests->CasesTable, 0), QStringList{"2"});
    }

    // What was typed in the last run and what the program printed become a
    // new case: the input echoed in the run window is not its output.
    void addFromLastRun()
    {
        const QString source = dir->write("Greet.java", "public class Greet {\n"
                                                        "    public static void main(String[] args) throws Exception {\n"
                                                        "        var in = new java.io.BufferedReader(new java.io.InputStreamReader(System.in));\n"
                                                        "        System.out.print(\"Name? \");\n"
                                                        "        System.out.flush();\n"
                                                        "        String name = in.readLine();\n"
                                                        "        System.err.println(\"(asked)\");\n"
                                                        "        System.out.println(\"Hello, \" + name);\n"
                                                        "    }\n"
                                                        "}\n");
        TTestCasesForm *tests = testCases(source);
        QTRY_VERIFY_WITH_TIMEOUT(!tests->Running() && tests->AddBtn->isEnabled(), javaTimeout);
        // Nothing has been run in the output window yet, so there is no last run to take a case
        // from.
        QVERIFY(!tests->AddFromLastRunBtn->isEnabled());
        TMDIChild *editor = tests->Editor();
        // Opening the Test Cases window put it in front. The run command is meant for the source,
        // so its editor is made the active window first.
        form->findChild<QMdiArea *>()->setActiveSubWindow(editor);
        item(*form, "RunInOutputWindowItem")->trigger();
        TRunOutForm *run = nullptr;
        // The assignment is part of the condition and is made anew at each try, until the run
        // window exists.
        QTRY_VERIFY_WITH_TIMEOUT((run = editor->Latest<TRunOutForm>()) != nullptr, javaTimeout);
        // Typed at once: the prompt, without a line break, shows only with the next line.
        QTest::keyClicks(run->InputEdit, QStringLiteral("Ann"));
        QTest::keyClick(run->InputEdit, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!run->Running(), javaTimeout);
        QTRY_VERIFY(tests->AddFromLastRunBtn->isEnabled());
        tests->AddFromLastRunBtn->click();
        QCOMPARE(readAll(dir->filePath("Greet.tests/1.in")), QByteArray("Ann\n"));
        // The prompt has no line break, so the greeting follows it on the same line. Neither the
        // echoed "Ann" nor "(asked)" from standard error is part of what the program must print.
        QCOMPARE(readAll(dir->filePath("Greet.tests/1.out")), QByteArray("Name? Hello, Ann\n"));
        // The case made from the run must pass when played back: the same line on standard input
        // gives the same standard output.
        tests->RunAllBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(tests->SummaryLabel->text(), QStringLiteral("all 1 passed"), javaTimeout);
    }

    // A case past the time limit of the settings is ended; Stop (Ctrl+F2)
    // ends a run going on.
    void timeLimitAndStop()
    {
        // Written before the program is started again, because the spin box takes its value from
        // the settings of that start.
        dir->write("TOLVANE.INI", "[Tests]\nTimeLimit=1\n");
        startProgram();
        const QString source = dir->write("Sleepy.java", "public class Sleepy {\n"
                                                         "    public static void main(String[] args) throws Exception {\n"
                                                         "        System.out.println(\"awake\");\n"
                                                         "        Thread.sleep(Long.parseLong(new java.util.Scanner(System.in).next()));\n"
                                                         "    }\n"
                                                         "}\n");
        dir->write("Sleepy.tests/1.in", "60000");
        // This is just what the program prints before it sleeps, so the output would pass a
        // comparison. The verdict must still be "Time limit", as what ended the run goes first.
        dir->write("Sleepy.tests/1.out", "awake\n");
        TTestCasesForm *tests = testCases(source);
        QCOMPARE(tests->TimeLimitEdit->value(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(column(tests->CasesTable, 1), QStringList{"Time limit"}, javaTimeout);
        QVERIFY(tests->CasesTable->item(0, 2)->text().chopped(3).toInt() >= 1000);
        // What was printed before the limit struck is kept and shown.
        QCOMPARE(bytesOf(tests->OutputText), QByteArray("awake\n"));
        // The verdict and the end of the run are waited for apart: the row may have its text a
        // little before Running() turns false, and the next run needs it false.
        QTRY_VERIFY(!tests->Running());

        // A limit as long as the program's own sleep of 60000 ms, so neither can end the run
        // before Stop does.
        tests->TimeLimitEdit->setValue(60);
        // The Stop command serves the window in front, so the one with the run has to be active.
        form->findChild<QMdiArea *>()->setActiveSubWindow(tests);
        tests->RunAllBtn->click();
        QVERIFY(tests->Running());
        QTRY_VERIFY(item(*form, "StopItem")->isEnabled());
        QCOMPARE(item(*form, "StopItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F2));
        item(*form, "StopItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(column(tests->CasesTable, 1), QStringList{"Stopped"}, javaTimeout);
        QVERIFY(!item(*form, "StopItem")->isEnabled());

        // The window goes with its source's editor, a run going on or not.
        QTRY_VERIFY(!tests->Running());
        tests->RunAllBtn->click();
        QVERIFY(tests->Running());
        // A QPointer turns null when its object is destroyed, so it can be asked where the plain
        // pointer could not. The wait allows for a deletion that comes only from the event loop.
        const QPointer<TTestCasesForm> gone(tests);
        QVERIFY(tests->Editor()->close());
        QTRY_VERIFY(!gone);
    }

    // A file where the folder should be: said, and nothing written.
    void aFolderThatIsAFile()
    {
        const QString source = dir->write("Adder.java", adder);
        dir->write("Adder.tests", "not a folder");
        TTestCasesForm *tests = testCases(source);
        QCOMPARE(tests->SummaryLabel->text(), QStringLiteral("Adder.tests is a file, not a folder."));
        // Neither button can do its work here: Add would need a folder to write in, and there are
        // no cases to run. The file keeps its bytes.
        QVERIFY(!tests->AddBtn->isEnabled());
        QVERIFY(!tests->RunAllBtn->isEnabled());
        QCOMPARE(readAll(dir->filePath("Adder.tests")), QByteArray("not a folder"));
    }

    void everyControlIsNamed()
    {
        TTestCasesForm *tests = testCases(dir->write("Adder.java", adder));
        // These are the names that screen readers speak. A table of pairs keeps each name beside
        // its control, and a new control needs only a row here.
        const QList<std::pair<QWidget *, QString>> named = {
            {tests->RunAllBtn, "Run All"}, {tests->RunBtn, "Run"}, {tests->AddBtn, "Add"},
            {tests->RemoveBtn, "Remove"}, {tests->AddFromLastRunBtn, "Add from Last Run"},
            {tests->ExactBox, "Exact"}, {tests->TimeLimitEdit, "Time limit"}, {tests->InputText, "Input"},
            {tests->ExpectedText, "Expected output"}, {tests->OutputText, "Output"},
        };
        for (const auto &[widget, name] : named)
            QCOMPARE(widget->accessibleName(), name);
        // No profile was written for this test, so this is the default of 5 seconds.
        QCOMPARE(tests->TimeLimitEdit->value(), 5);
        QVERIFY(tests->OutputText->isReadOnly());
        QStringList headers;
        for (int c = 0; c < 3; ++c)
            headers << tests->CasesTable->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList{"Case", "Verdict", "Time"}));
        // One window a file: the command again shows the same one.
        item(*form, "TestCasesItem")->trigger();
        // Counted over the whole form, so a second window for the same source would make it 2.
        QCOMPARE(form->findChildren<TTestCasesForm *>().size(), 1);
    }
};

// Makes a main() with an application object that runs every private slot as a test. The class with
// Q_OBJECT is in a .cpp, so moc's output has to be included after it for its meta-object to be
// defined.
QTEST_MAIN(TestCasesTest)
#include "testcases_test.moc"
