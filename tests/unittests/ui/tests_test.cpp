// Run Tests end to end with the real javac, java and JUnit launcher.
#include "build/ui/Compopt.h"
#include "build/ui/compunit.h"
#include "diagnostics/ui/DiagnosticList.h"
#include "editor/ui/Childwin.h"
#include "editor/ui/EditorOptions.h"
#include "frametest.h"
#include "output/ui/OutputView.h"
#include "unittests/junitrun.h"
#include "unittests/ui/TestsForm.h"

#include <QDir>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int javaTimeout = 60000;

const QByteArray cartTest = "package shop;\n"
                            "\n"
                            "import static org.junit.jupiter.api.Assertions.assertEquals;\n"
                            "import org.junit.jupiter.api.Test;\n"
                            "\n"
                            "class CartTest {\n"
                            "    @Test\n"
                            "    void addsOne() {\n"
                            "        System.out.println(\"printed by a test\");\n"
                            "        assertEquals(2, 1 + 1);\n"
                            "    }\n"
                            "\n"
                            "    @Test\n"
                            "    void countsItems() {\n"
                            "        assertEquals(\"5 items\", \"4 items\");\n" // line 15
                            "    }\n"
                            "}\n";

QString text(const TOutputView *view)
{
    const auto bytes = view->Text().bytes();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

class TestsTest : public FrameTest {
    Q_OBJECT

    // Ctrl+F7 on the source's editor; the Tests window it shows, once its
    // run has ended.
    TTestsForm *runTests(const QString &source)
    {
        form->OpenEditor(source, true);
        item(*form, "RunTestsItem")->trigger();
        TTestsForm *tests = nullptr;
        const auto found = [&] { return (tests = form->findChild<TTestsForm *>()) != nullptr; };
        if (!QTest::qWaitFor(found, javaTimeout))
            qFatal("no Tests window for %s", qPrintable(source));
        return tests;
    }
    // The reports' directories still there.
    QStringList reportDirectories() const
    {
        return QDir(dir->filePath("tmp")).entryList({"kestova-junit-*"}, QDir::Dirs);
    }

private slots:
    void init()
    {
        startFrame();
        QDir(dir->path()).mkdir("tmp");
        qputenv("TMPDIR", dir->filePath("tmp").toUtf8());
    }
    void cleanup()
    {
        endFrame();
        qunsetenv("TMPDIR");
    }

    void theMenuItem()
    {
        QAction *runTests = item(*form, "RunTestsItem");
        QCOMPARE(runTests->text(), QStringLiteral("Run Tests"));
        QCOMPARE(runTests->shortcut(), QKeySequence(QStringLiteral("Ctrl+F7")));
        QCOMPARE(runTests->statusTip(), QStringLiteral("Run the JUnit tests of the active file or of its program"));
        const auto items = menu(*form, "Run1")->actions();
        QCOMPARE(items.last(), runTests);
        QVERIFY(items.at(items.size() - 2)->isSeparator());
        QCOMPARE(items.at(items.size() - 3)->objectName(), QStringLiteral("TestCasesItem"));
        // No other command of the frame has the key.
        int withKey = 0;
        for (const QAction *action : form->findChildren<QAction *>())
            withKey += action->shortcuts().contains(runTests->shortcut());
        QCOMPARE(withKey, 1);
        QVERIFY(!runTests->isEnabled());
        item(*form, "FileNewItem")->trigger();
        QVERIFY(runTests->isEnabled());
    }

    // Compiled with the jar and run: the tree, the summary, the failure's
    // values side by side, its trace's frame, the console output, and Enter
    // on the failure leads to its line.
    void failingTestLeadsToItsLine()
    {
        const QString source = dir->write("src/shop/CartTest.java", cartTest);
        TTestsForm *tests = runTests(source);
        QTRY_COMPARE_WITH_TIMEOUT(tests->SummaryLabel->text(), QStringLiteral("2 tests, 1 failed"), javaTimeout);
        QCOMPARE(tests->Caption(), QStringLiteral("Tests - shop.CartTest"));
        QCOMPARE(tests->SummaryLabel->accessibleName(), QStringLiteral("Test summary"));
        QCOMPARE(tests->ResultsTree->accessibleName(), QStringLiteral("Test results"));
        // The compile's own verdict, as Compile gives it.
        QCOMPARE(prompts->messages, QStringList{source + " done compiling."});
        QVERIFY(prompts->errors.isEmpty());

        QCOMPARE(tests->ResultsTree->topLevelItemCount(), 1);
        QTreeWidgetItem *cls = tests->ResultsTree->topLevelItem(0);
        QCOMPARE(cls->text(0), QStringLiteral("shop.CartTest"));
        QCOMPARE(cls->childCount(), 2);
        QTreeWidgetItem *failed = cls->child(0);
        QCOMPARE(failed->text(0), QStringLiteral("countsItems()"));
        QCOMPARE(failed->text(1), QStringLiteral("failed"));
        QCOMPARE(failed->foreground(0).color(), TDiagnosticList::ErrorColour());
        QCOMPARE(cls->child(1)->text(1), QStringLiteral("passed"));
        QVERIFY(cls->child(1)->foreground(0).color() != TDiagnosticList::ErrorColour());
        bool isNumber = false;
        failed->text(2).toLongLong(&isNumber);
        QVERIFY(isNumber);

        // The failure is selected and shown.
        QCOMPARE(tests->ResultsTree->currentItem(), failed);
        QCOMPARE(tests->MessageLabel->text(), QStringLiteral("expected: <5 items> but was: <4 items>"));
        QCOMPARE(tests->ExpectedText->toPlainText(), QStringLiteral("5 items"));
        QCOMPARE(tests->ActualText->toPlainText(), QStringLiteral("4 items"));
        QCOMPARE(tests->ExpectedText->extraSelections().size(), 1);
        QCOMPARE(tests->ExpectedText->extraSelections().front().cursor.selectedText(), QStringLiteral("5"));
        QCOMPARE(tests->ActualText->extraSelections().front().cursor.selectedText(), QStringLiteral("4"));
        QCOMPARE(tests->DifferenceLabel->text(), QStringLiteral("First difference at line 1, column 1"));
        QVERIFY(text(tests->TraceView).startsWith("org.opentest4j.AssertionFailedError: expected: <5 items>"));
        QCOMPARE(tests->TraceView->CaretLine(), 0L); // read from its top
        // Of the trace's frames, only the one in the program's source leads anywhere.
        TDiagnosticList *frames = TDiagnosticList::Of(tests);
        QVERIFY(frames);
        QCOMPARE(frames->Count(), 1);
        QCOMPARE(QString::fromStdString(frames->At(0).file), source);
        QCOMPARE(frames->At(0).line, 15);
        QVERIFY(text(tests->ConsoleView).contains("printed by a test\n"));
        QCOMPARE(tests->ConsoleView->accessibleName(), QStringLiteral("Console output"));
        QVERIFY(reportDirectories().isEmpty());

        // Enter on the failure, with its file's window closed: opened from
        // disk, the caret on the assertion's line.
        for (TDocumentWindow *d : form->Documents())
            if (qobject_cast<TMDIChild *>(d))
                d->close();
        QVERIFY(!form->ActiveEditor());
        form->findChild<QMdiArea *>()->setActiveSubWindow(tests);
        tests->ResultsTree->setFocus();
        QTest::keyClick(tests->ResultsTree, Qt::Key_Return);
        QTRY_VERIFY(form->ActiveEditor());
        QCOMPARE(form->ActiveEditor()->Caption(), source);
        QCOMPARE(form->ActiveEditor()->RichEdit1->CaretLineColumn().first, 15);

        // Again from the editor, its class up to date: no compile, and the
        // new results take the old ones' place.
        QPointer<TTestsForm> previous(tests);
        item(*form, "RunTestsItem")->trigger();
        QTRY_VERIFY(!previous);
        tests = form->findChild<TTestsForm *>();
        QVERIFY(tests);
        QTRY_COMPARE_WITH_TIMEOUT(tests->SummaryLabel->text(), QStringLiteral("2 tests, 1 failed"), javaTimeout);
        QCOMPARE(prompts->messages.size(), 1);
        QVERIFY(!form->findChild<TCompOutForm *>());
    }

    // From a file without tests of its own: every test class under its
    // source root, the whole program compiled first with the jar.
    void theProgramsTestClasses()
    {
        dir->write("src/shop/Cart.java", "package shop;\n"
                                         "public class Cart { public int count() { return 4; } }\n");
        const QString main = dir->write("src/shop/Main.java", "package shop;\n"
                                                              "class Main { public static void main(String[] a) {} }\n");
        dir->write("src/shop/CartTest.java", cartTest);
        dir->write("src/util/WordsTests.java", "package util;\n"
                                               "import org.junit.jupiter.api.Test;\n"
                                               "class WordsTests { @Test void splits() {} }\n");
        TTestsForm *tests = runTests(main);
        QTRY_COMPARE_WITH_TIMEOUT(tests->SummaryLabel->text(), QStringLiteral("3 tests, 1 failed"), javaTimeout);
        QCOMPARE(tests->Caption(), QStringLiteral("Tests - ") + dir->filePath("src"));
        QCOMPARE(tests->ResultsTree->topLevelItemCount(), 2);
        QCOMPARE(tests->ResultsTree->topLevelItem(0)->text(0), QStringLiteral("shop.CartTest"));
        QCOMPARE(tests->ResultsTree->topLevelItem(1)->text(0), QStringLiteral("util.WordsTests"));
    }

    // A file without tests of its own and nothing beside it: none found,
    // nothing run; a page is no test at all.
    void noTestsFound()
    {
        form->OpenEditor(dir->write("page.html", "<p>\n"), true);
        item(*form, "RunTestsItem")->trigger();
        QCOMPARE(prompts->messages, QStringList{"Only Java sources can be compiled."});
        QVERIFY(!form->findChild<TTestsForm *>());

        const QString source = dir->write("Hello.java", "class Hello { public static void main(String[] a) {} }\n");
        TTestsForm *tests = runTests(source);
        QCOMPARE(tests->SummaryLabel->text(), QStringLiteral("no tests found"));
        QCOMPARE(tests->ResultsTree->topLevelItemCount(), 0);
        QVERIFY(!tests->Running());
    }

    // A jar set in Editor Options that is not there: the line that says
    // so, no compile, no run.
    void jarMissing()
    {
        const QString jar = dir->filePath("no such/junit.jar");
        prompts->files.push_back(jar);
        prompts->modals.push_back([](QDialog &dialog) {
            auto &options = static_cast<TEditorOptionsForm &>(dialog);
            options.findChild<QPushButton *>("JUnitJarBrowseBtn")->click();
            return true;
        });
        item(*form, "EditorOptionsItem")->trigger();
        QVERIFY(readAll(dir->filePath("TOLVANE.INI")).contains("[Tests]\nTimeLimit=5\nExactCompare=0\nJUnitJar=" + jar.toUtf8() + "\n"));
        QCOMPARE(prompts->openStartNames, QStringList{QString::fromUtf8(kestova::defaultJUnitJar.data())});

        const QString source = dir->write("CartTest.java", cartTest);
        TTestsForm *tests = runTests(source);
        QCOMPARE(tests->SummaryLabel->text(), QString::fromUtf8(kestova::junitMissingText.data()));
        QCOMPARE(tests->ResultsTree->topLevelItemCount(), 0);
        QVERIFY(!form->findChild<TCompOutForm *>());
        QVERIFY(!tests->Running());
    }

    // A launcher that ends without its report: the line that says how it ended.
    void launcherWithoutReport()
    {
        const QString java = dir->write("bin/java", "#!/bin/sh\necho cannot start >&2\nexit 3\n");
        QFile::setPermissions(java, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        form->findChild<TCompileOptForm *>()->Interpreter->setText(java);
        TTestsForm *tests = runTests(dir->write("CartTest.java", cartTest));
        QTRY_COMPARE_WITH_TIMEOUT(tests->SummaryLabel->text(),
                                  QStringLiteral("No test report: the launcher exited with code 3"), javaTimeout);
        QCOMPARE(text(tests->ConsoleView), QStringLiteral("cannot start\n"));
        QVERIFY(reportDirectories().isEmpty());
    }

    // Stop (Ctrl+F2) ends a test that never does; closing the window asks
    // first, and the tests of a closed editor end with it.
    void stopEndsATestThatNeverEnds()
    {
        const QString source = dir->write("LoopTest.java", "import org.junit.jupiter.api.Test;\n"
                                                           "class LoopTest {\n"
                                                           "    @Test void spins() {\n"
                                                           "        System.out.println(\"spinning\");\n"
                                                           "        for (;;) {}\n"
                                                           "    }\n"
                                                           "}\n");
        QPointer<TTestsForm> tests = runTests(source);
        QTRY_VERIFY_WITH_TIMEOUT(text(tests->ConsoleView).contains("spinning"), javaTimeout);
        QVERIFY(tests->Running());
        QVERIFY(!tests->close()); // No
        QCOMPARE(prompts->yesNoQuestions, QStringList{"The tests of LoopTest are still running.  Stop them?"});
        QVERIFY(tests && tests->Running());
        QAction *stop = item(*form, "StopItem");
        QVERIFY(stop->isEnabled());
        stop->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!tests->Running(), 10000);
        QCOMPARE(tests->SummaryLabel->text(), QStringLiteral("stopped"));
        QCOMPARE(tests->ResultsTree->topLevelItemCount(), 0);
        QVERIFY(!stop->isEnabled());
        QVERIFY(reportDirectories().isEmpty());

        item(*form, "RunTestsItem")->trigger();
        QTRY_VERIFY(!tests);
        tests = form->findChild<TTestsForm *>();
        QTRY_VERIFY_WITH_TIMEOUT(text(tests->ConsoleView).contains("spinning"), javaTimeout);
        QCOMPARE(reportDirectories().size(), 1);
        prompts->yesNoAnswers = {true};
        QVERIFY(form->findChild<TMDIChild *>()->close());
        QTRY_VERIFY(!tests);
        // Its directory goes once the launcher has ended.
        QTRY_VERIFY_WITH_TIMEOUT(reportDirectories().isEmpty(), 10000);
    }
};

QTEST_MAIN(TestsTest)
#include "tests_test.moc"
