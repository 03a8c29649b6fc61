// Run in Output Window end to end, with the real javac and java.
#include "editor/ui/Childwin.h"
#include "build/ui/Compopt.h"
#include "diagnostics/ui/DiagnosticList.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "build/ui/compunit.h"
#include "run/runplan.h"
#include "run/ui/RunOutForm.h"
#include "frametest.h"
#include "uitest.h"

#include <QLabel>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int javaTimeout = 60000;

TRunOutForm *runWindow(TMainForm &form)
{
    for (TDocumentWindow *d : form.Documents())
        if (auto *run = qobject_cast<TRunOutForm *>(d))
            return run;
    return nullptr;
}

QByteArray textOf(const TRunOutForm *w)
{
    const auto bytes = w->Text().bytes();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

bool markedAsError(const TRunOutForm *w, qsizetype at)
{
    const auto offset = static_cast<std::size_t>(at);
    return !w->Text().errorRuns(offset, offset + 1).empty();
}

long lineAt(const TRunOutForm *w, qsizetype at)
{
    return static_cast<long>(w->Text().lineAt(static_cast<std::size_t>(at)));
}

} // namespace

class RunOutTest : public FrameTest {
    Q_OBJECT

    TMDIChild *editor = nullptr; // the one run() ran

    TCompileOptForm *options() const { return form->findChild<TCompileOptForm *>(); }
    // The main window again, started with these settings.
    void restartWith(const QByteArray &settings)
    {
        dir->write("TOLVANE.INI", settings);
        form.reset();
        startFrameAgain({"kestova"});
    }
    // A Java line giving `out`, standard output without flushes at each line.
    static constexpr const char *rawOut = "  java.io.PrintStream out = new java.io.PrintStream(\n"
                                          "    new java.io.FileOutputStream(java.io.FileDescriptor.out), false);\n";
    // F5 on the source's editor window; returns its run window once it shows.
    TRunOutForm *run(const QString &source)
    {
        form->OpenEditor(source, true);
        editor = form->ActiveEditor();
        item(*form, "RunInOutputWindowItem")->trigger();
        TRunOutForm *found = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((found = runWindow(*form)) != nullptr, javaTimeout); }();
        return found;
    }

private slots:
    void init() { startFrame(); }
    void cleanup() { endFrame(); }

    void itemsAndButton()
    {
        QCOMPARE(item(*form, "RunInOutputWindowItem")->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(item(*form, "StopItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F2));
        QVERIFY(!item(*form, "RunInOutputWindowItem")->isEnabled());
        QVERIFY(!button(*form, "RunBtn")->isEnabled());
        QVERIFY(!item(*form, "StopItem")->isEnabled());
        item(*form, "FileNewItem")->trigger();
        QVERIFY(item(*form, "RunInOutputWindowItem")->isEnabled());
        QVERIFY(button(*form, "RunBtn")->isEnabled());
        QVERIFY(!item(*form, "StopItem")->isEnabled());
        QCOMPARE(button(*form, "RunBtn")->toolTip(), QStringLiteral("Run"));
    }

    // A class never compiled is compiled first, then runs in its directory;
    // standard error shows in dark red; the end is told in the caption and
    // the status bar, never in a box.
    void plainClassIsCompiledThenRun()
    {
        const QString source = dir->write("src/Hello.java", "public class Hello { public static void main(String[] a) {\n"
                                                            "  System.out.println(\"hi from \" + System.getProperty(\"user.dir\"));\n"
                                                            "  System.out.flush();\n"
                                                            "  System.err.println(\"oops\");\n"
                                                            "  System.exit(3); } }\n");
        TRunOutForm *out = run(source);
        QVERIFY(out);
        QTRY_COMPARE_WITH_TIMEOUT(out->Caption(), QStringLiteral("Hello exited with code 3"), javaTimeout);
        QCOMPARE(prompts->messages, QStringList{source + " done compiling."});
        QVERIFY(prompts->errors.isEmpty());
        const QByteArray text = textOf(out);
        const QByteArray expectedOut = "hi from " + QFileInfo(source).absolutePath().toUtf8() + "\n";
        QVERIFY2(text == expectedOut + "oops\n" || text == "oops\n" + expectedOut, text.constData());
        QVERIFY(markedAsError(out, text.indexOf("oops")));
        QVERIFY(!markedAsError(out, text.indexOf("hi from")));
        QVERIFY(out->PanelText(1).startsWith(QStringLiteral("Hello exited with code 3 after ")));
        QVERIFY(out->PanelText(1).endsWith(QStringLiteral(" s")));
        QVERIFY(!out->InputEdit->isEnabled());
    }

    // `package a.b;` runs as a.b.Tool with its source root and the Class
    // Path field on the class path, in the source's directory; a relative
    // output directory is read from the root, where the compile runs.
    void packagedClassRunsWithItsRoot()
    {
        const QString source =
            dir->write("proj/a/b/Tool.java", "/* tool */ package a.b;\npublic class Tool { public static void main(String[] a) {\n"
                                             "  System.out.println(Tool.class.getName() + \" \" + System.getProperty(\"java.class.path\")\n"
                                             "    + \" \" + System.getProperty(\"user.dir\")); } }\n");
        options()->ClassPath->setText(QStringLiteral("/nowhere/lib.jar"));
        options()->DirectoryPath->setText(QStringLiteral("classes"));
        TRunOutForm *out = run(source);
        QVERIFY(out);
        QTRY_VERIFY_WITH_TIMEOUT(!out->Running(), javaTimeout);
        QVERIFY2(out->Caption() == QStringLiteral("a.b.Tool exited with code 0"), textOf(out).constData());
        const QString proj = QDir(dir->filePath("proj")).absolutePath();
        QCOMPARE(textOf(out), ("a.b.Tool " + proj + "/classes:/nowhere/lib.jar " + proj + "/a/b\n").toUtf8());
        QVERIFY(QFile::exists(dir->filePath("proj/classes/a/b/Tool.class")));
    }

    // Another class of the program changed in its window and not saved:
    // F5 on the class that uses it, itself compiled and unchanged, saves and
    // compiles the change in before the run.
    void f5TakesInTheProgramsChangedWindows()
    {
        const QByteArray cartText = "package p;\npublic class Cart { public static int price() { return 1; } }\n";
        const QString cart = dir->write("shop/p/Cart.java", cartText);
        const QString main = dir->write("shop/p/Main.java", "package p;\npublic class Main {\n"
                                                            "  public static void main(String[] a) { System.out.println(Cart.price()); } }\n");
        TRunOutForm *out = run(main);
        QVERIFY(out);
        QTRY_VERIFY_WITH_TIMEOUT(!out->Running(), javaTimeout);
        QCOMPARE(textOf(out), QByteArray("1\n"));
        TMDIChild *mainEditor = editor;
        form->OpenEditor(cart, true);
        TMDIChild *cartEditor = form->ActiveEditor();
        const qsizetype one = cartText.indexOf("1;");
        cartEditor->RichEdit1->ReplaceRange(one, one + 1, "2");
        form->findChild<QMdiArea *>()->setActiveSubWindow(mainEditor);
        item(*form, "RunInOutputWindowItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(runWindow(*form) && runWindow(*form) != out && !runWindow(*form)->Running(),
                                 javaTimeout);
        QCOMPARE(textOf(runWindow(*form)), QByteArray("2\n"));
        QVERIFY(!cartEditor->RichEdit1->Modified());
    }

    // Lines typed under the text reach the program; Ctrl+D ends its input.
    void inputTypedReachesTheProgram()
    {
        const QString source = dir->write("Echo.java", "import java.io.*;\npublic class Echo { public static void main(String[] a)"
                                                       " throws IOException {\n"
                                                       "  BufferedReader in = new BufferedReader(new InputStreamReader(System.in));\n"
                                                       "  System.out.println(\"ready\");\n"
                                                       "  for (String l; (l = in.readLine()) != null;) System.out.println(\"got \" + l);\n"
                                                       "  System.out.println(\"bye\"); } }\n");
        TRunOutForm *out = run(source);
        QVERIFY(out);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(out), QByteArray("ready\n"), javaTimeout);
        QCOMPARE(out->Caption(), QStringLiteral("Running Echo ..."));
        QTest::keyClicks(out->InputEdit, QStringLiteral("one two"));
        QTest::keyClick(out->InputEdit, Qt::Key_Return);
        QVERIFY(out->InputEdit->text().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(textOf(out), QByteArray("ready\none two\ngot one two\n"), javaTimeout);
        QTest::keyClick(out->InputEdit, Qt::Key_D, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(out->Caption(), QStringLiteral("Echo exited with code 0"), javaTimeout);
        QCOMPARE(textOf(out), QByteArray("ready\none two\ngot one two\nbye\n"));
    }

    // A program that prints a line a millisecond is painted once a frame,
    // and whole once it has ended.
    void chattyProgramPaintedOncePerFrame()
    {
        const QString source = dir->write("Chatty.java", "public class Chatty { public static void main(String[] a)"
                                                         " throws Exception {\n"
                                                         "  System.out.println(\"start\"); Thread.sleep(300);\n"
                                                         "  for (int i = 0; i < 200; ++i) { System.out.println(i); Thread.sleep(1); }\n"
                                                         "  Thread.sleep(300); System.out.println(\"end\"); } }\n");
        TRunOutForm *out = run(source);
        QVERIFY(out);
        QTRY_COMPARE_WITH_TIMEOUT(textOf(out), QByteArray("start\n"), javaTimeout);
        QTRY_VERIFY(out->OutputView1->viewport()->updatesEnabled());
        QTRY_VERIFY(textOf(out).size() > 6);
        const Painted stream = paintsUntil(out->OutputView1->viewport(), [&](int) { return textOf(out).endsWith("199\n"); });
        QVERIFY(textOf(out).endsWith("199\n"));
        QVERIFY2(stream.ms >= 100, stream.text()); // 200 lines a millisecond or more apart
        QVERIFY2(stream.oncePerFrame(), stream.text());
        QVERIFY(paintsAgain(out->OutputView1->viewport()));
        QTRY_COMPARE_WITH_TIMEOUT(out->Caption(), QStringLiteral("Chatty exited with code 0"), javaTimeout);
        QVERIFY(out->OutputView1->viewport()->updatesEnabled());
        QVERIFY(paintsAgain(out->OutputView1->viewport()));
        QVERIFY(textOf(out).endsWith("199\nend\n"));
    }

    // Stop ends a program that loops; a second run of an unchanged source
    // starts without compiling; Exit while it runs asks, and No keeps all.
    void stopAndExitWhileRunning()
    {
        const QString source = dir->write("Loop.java", "public class Loop { public static void main(String[] a) throws Exception {\n"
                                                       "  for (;;) { System.out.println(\"tick\"); Thread.sleep(20); } } }\n");
        TRunOutForm *out = run(source);
        QVERIFY(out);
        QTRY_VERIFY_WITH_TIMEOUT(textOf(out).startsWith("tick\n"), javaTimeout);
        QCOMPARE(form->ActiveDocument(), out);
        QVERIFY(item(*form, "StopItem")->isEnabled());
        item(*form, "StopItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(out->Caption(), QStringLiteral("Loop was stopped"), 10000);
        QVERIFY(!item(*form, "StopItem")->isEnabled());
        QCOMPARE(prompts->messages.size(), 1); // the first run's compile

        QPointer<TRunOutForm> first(out);
        form->findChild<QMdiArea *>()->setActiveSubWindow(editor);
        item(*form, "RunInOutputWindowItem")->trigger();
        QTRY_VERIFY(first.isNull()); // the previous run's window made way
        TRunOutForm *second = runWindow(*form);
        QVERIFY(second);
        QCOMPARE(prompts->messages.size(), 1); // no second compile
        QTRY_VERIFY_WITH_TIMEOUT(textOf(second).startsWith("tick\n"), javaTimeout);

        prompts->yesNoAnswers = {false};
        QVERIFY(!form->close());
        QCOMPARE(prompts->yesNoQuestions, QStringList{"Loop is still running.  Stop it?"});
        QVERIFY(second->Running());

        // Closing the editor window asks the same; Yes stops the program.
        prompts->yesNoAnswers = {true};
        QVERIFY(editor->close());
        QCOMPARE(prompts->yesNoQuestions.size(), 2);
        QTRY_VERIFY(!runWindow(*form));
    }

    // A program that prints without end keeps the window within its limit
    // (here 1 MiB): the oldest lines make way and the line over the text
    // says how many; a line keeps the program's own number, for Go to Line
    // and the caret's panel as for the stack traces, which still lead to
    // the source.
    void endlessOutputKeepsItsLastLines()
    {
        restartWith("[Editor]\nMaxRunOutputMB=1\n");
        // Every line says its own number: "line N", or a trace's first line
        // "java.lang.Exception: line N" and then its frame.
        const QString source = dir->write("Endless.java", QByteArray("public class Endless { public static void main(String[] a) {\n") + rawOut +
                                                          "  for (long i = 0, n = 1; ; ++i) {\n"
                                                          "    if (i % 100 == 99) {\n"
                                                          "      new Exception(\"line \" + n).printStackTrace(out); n += 2;\n"
                                                          "    } else out.println(\"line \" + n++);\n"
                                                          "  } } }\n");
        TRunOutForm *out = run(source);
        QVERIFY(out);
        QTRY_VERIFY_WITH_TIMEOUT(!out->DroppedLabel->isHidden() && out->Text().firstLine() > 100000, javaTimeout);
        item(*form, "StopItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(out->Caption(), QStringLiteral("Endless was stopped"), 10000);
        const kestova::OutputText &text = out->Text();
        QVERIFY(text.bytes().size() <= 1 << 20);
        QVERIFY(text.bytes().size() >= 1 << 18);
        const QString said = out->DroppedLabel->text();
        QCOMPARE(said, QString::fromStdString(kestova::droppedOutputText(text.firstLine())));
        QVERIFY2(QRegularExpression(QStringLiteral("^Earlier output dropped: [1-9][0-9]{0,2}(,[0-9]{3})+ lines$"))
                     .match(said)
                     .hasMatch(),
                 qPrintable(said));
        QCOMPARE(out->DroppedLabel->accessibleName(), said);
        QVERIFY(out->DroppedLabel->geometry().bottom() < out->OutputView1->geometry().top());

        // Each kept line as the program numbered it.
        const auto numberOn = [&](std::size_t line) {
            const std::string_view shown = text.line(line);
            const std::size_t at = shown.find("line ");
            return at == std::string_view::npos ? -1L : std::stol(std::string(shown.substr(at + 5)));
        };
        const std::size_t first = text.firstLine();
        for (std::size_t line = first + 1; line < first + 3000; ++line)
            if (!text.line(line).starts_with("\tat "))
                QCOMPARE(numberOn(line), static_cast<long>(line) + 1);

        // Go to Line and the caret's panel count the same way.
        const long wanted = static_cast<long>(first) + 1500;
        prompts->modals.push_back([wanted](QDialog &d) {
            part<QLineEdit>(d, "LineEdit")->setText(QString::number(wanted));
            d.accept();
            return true;
        });
        form->findChild<QMdiArea *>()->setActiveSubWindow(out);
        item(*form, "GoToLineItem")->trigger();
        QCOMPARE(out->OutputView1->CaretLineColumn().first, wanted);
        QVERIFY2(out->PanelText(0).contains(QString::number(wanted) + QLatin1Char(':')), qPrintable(out->PanelText(0)));
        if (!text.line(static_cast<std::size_t>(wanted - 1)).starts_with("\tat "))
            QCOMPARE(numberOn(static_cast<std::size_t>(wanted - 1)), wanted);

        // A trace's frame kept after the drop is tied to its own line and
        // leads to the source.
        std::size_t frame = first + 1;
        while (!text.line(frame).starts_with("\tat Endless.main"))
            ++frame;
        QCOMPARE(numberOn(frame - 1), static_cast<long>(frame)); // the trace's first line, numbered as shown
        const int message = out->Diagnostics->AtLine(static_cast<long>(frame));
        QVERIFY(message >= 0);
        QCOMPARE(out->Diagnostics->At(message).line, 6L);
        // The links went with their lines: one for each trace kept, each
        // on its own frame, numbered in order.
        int traces = 0;
        for (std::size_t line = first; line < text.lineCount(); ++line)
            if (text.line(line).starts_with("\tat Endless.main")) {
                QCOMPARE(out->Diagnostics->AtLine(static_cast<long>(line)), traces++);
                QCOMPARE(numberOn(line - 1), static_cast<long>(line)); // its trace's first line, as numbered
            }
        QVERIFY(traces > 100);
        QCOMPARE(out->Diagnostics->Count(), traces);
        QCOMPARE(out->Diagnostics->At(traces - 1).line, 6L);
        QCOMPARE(out->Diagnostics->AtLine(static_cast<long>(first) - 1), -1);
        out->OutputView1->SetSelection(static_cast<long long>(text.lineStart(frame) - text.firstOffset()), 0);
        QTest::keyClick(out->OutputView1, Qt::Key_Return);
        QTRY_COMPARE(form->ActiveEditor() ? form->ActiveEditor()->Caption() : QString(), source);
        QCOMPARE(form->ActiveEditor()->RichEdit1->CaretLineColumn().first, 6);
        QCOMPARE(out->Diagnostics->Current(), message);

        // Next and Previous Error walk the kept ones, from the run's window.
        form->findChild<QMdiArea *>()->setActiveSubWindow(out);
        item(*form, "NextErrorItem")->trigger();
        QCOMPARE(out->Diagnostics->Current(), message + 1);
        QCOMPARE(out->Diagnostics->AtLine(out->OutputView1->CaretLine()), message + 1);
        QCOMPARE(form->ActiveEditor()->RichEdit1->CaretLineColumn().first, 6);
        form->findChild<QMdiArea *>()->setActiveSubWindow(out);
        for (int back = message + 1; back > 0; --back)
            item(*form, "PreviousErrorItem")->trigger();
        QCOMPARE(out->Diagnostics->Current(), 0);
        const auto beeps = prompts->beeps;
        item(*form, "PreviousErrorItem")->trigger();
        QCOMPARE(prompts->beeps, beeps + 1);
        QCOMPARE(out->Diagnostics->Current(), 0);
    }

    // Memory that runs out for the output ends the run, not the workbench:
    // the program is stopped and a box says why (here the address space is
    // cut down once the program runs, to 256 MiB more than is in use).
    void outOfMemoryEndsTheRun()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizers need more address space than the test can allow");
#endif
        restartWith("[Editor]\nMaxRunOutputMB=100000\n");
        const QString source = dir->write("Flood.java", QByteArray("public class Flood { public static void main(String[] a) {\n") + rawOut +
                                                        "  for (long n = 1; ; ++n) out.println(\"a line that fills memory \" + n);\n"
                                                        "} }\n");
        TRunOutForm *out = run(source);
        QVERIFY(out);
        QTRY_VERIFY_WITH_TIMEOUT(!out->Text().bytes().empty(), javaTimeout);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_AS, &old), 0);
        rlimit low = old;
        QFile status(QStringLiteral("/proc/self/status"));
        QVERIFY(status.open(QIODevice::ReadOnly));
        const QByteArray all = status.readAll();
        const qsizetype at = all.indexOf("VmSize:");
        const long long inUseKb = all.mid(at + 7, all.indexOf('\n', at) - at - 7).trimmed().split(' ').front().toLongLong();
        low.rlim_cur = static_cast<rlim_t>(inUseKb + (256 << 10)) << 10;
        QCOMPARE(setrlimit(RLIMIT_AS, &low), 0);
        const bool ended = QTest::qWaitFor([&] { return !out->Running(); }, javaTimeout);
        setrlimit(RLIMIT_AS, &old);
        QVERIFY(ended);
        QCOMPARE(out->Caption(), QStringLiteral("Flood was stopped: out of memory"));
        QCOMPARE(prompts->errors, QStringList{"There is not enough memory for the output of Flood: it was stopped."});
        QVERIFY(out->Text().bytes().starts_with("a line that fills memory 1\n"));
    }

    // A program that leaves a child holding its output, in a session of its
    // own where Stop cannot reach it, has still ended: so has its run.
    void childLeftBehindDoesNotHoldTheRun()
    {
        const QString source = dir->write("Leaves.java", "public class Leaves { public static void main(String[] a)"
                                                         " throws Exception {\n"
                                                         "  Process p = new ProcessBuilder(\"setsid\", \"sleep\", \"60\")"
                                                         ".inheritIO().start();\n"
                                                         "  System.out.println(\"left \" + p.pid()); System.exit(5); } }\n");
        TRunOutForm *out = run(source);
        QVERIFY(out);
        QTRY_COMPARE_WITH_TIMEOUT(out->Caption(), QStringLiteral("Leaves exited with code 5"), javaTimeout);
        const QByteArray text = textOf(out);
        QVERIFY2(text.startsWith("left "), text.constData());
        const pid_t child = text.mid(5).trimmed().toInt();
        QVERIFY(child > 0);
        QCOMPARE(::kill(child, 0), 0); // it still runs, out of our reach
        ::kill(child, SIGKILL);
    }

    // A stack trace's first line, its Caused by and its frames lead to the
    // sources beside the running one or in their package directories; the
    // JDK's own frames stay plain. Next Error walks them.
    void stackTraceLeadsToTheSource()
    {
        const QString tool = dir->write("proj/a/b/Tool.java", "package a.b;\npublic class Tool {\n"
                                                              "  public static void main(String[] a) {\n"
                                                              "    try { util.Helper.fail(); }\n"
                                                              "    catch (RuntimeException e) { throw new IllegalStateException(\"outer\", e); }\n"
                                                              "  } }\n");
        const QString helper = dir->write("proj/util/Helper.java", "package util;\npublic class Helper {\n"
                                                                   "  public static void fail() {\n"
                                                                   "    java.util.List.of().get(0);\n  } }\n");
        // The compiler finds the helper's source on the class path.
        options()->ClassPath->setText(dir->filePath("proj"));
        TRunOutForm *out = run(tool);
        QVERIFY(out);
        QTRY_COMPARE_WITH_TIMEOUT(out->Caption(), QStringLiteral("a.b.Tool exited with code 1"), javaTimeout);
        const QByteArray text = textOf(out);
        const TDiagnosticList *messages = out->Diagnostics;
        QCOMPARE(messages->Count(), 3);
        const struct {
            QString file;
            long line;
            QByteArray shownOn;
        } expected[] = {
            {tool, 5, "Exception in thread \"main\" java.lang.IllegalStateException: outer"},
            {helper, 4, "Caused by: "},
            {tool, 4, "\tat a.b.Tool.main(Tool.java:4)"},
        };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(QString::fromStdString(messages->At(i).file), QFileInfo(expected[i].file).absoluteFilePath());
            QCOMPARE(messages->At(i).line, expected[i].line);
            QCOMPARE(messages->AtLine(lineAt(out, text.indexOf(expected[i].shownOn))), i);
        }
        QCOMPARE(messages->AtLine(lineAt(out, text.indexOf("\tat java.base/"))), -1);
        // The first frame with a source belongs to the line that starts its trace.
        QCOMPARE(messages->AtLine(lineAt(out, text.indexOf("\tat util.Helper.fail"))), 1);

        // Next Error from the program's editor walks the run's frames: its
        // compile printed nothing.
        for (QMdiSubWindow *window : form->findChild<QMdiArea *>()->subWindowList())
            if (auto *editor = qobject_cast<TMDIChild *>(window); editor && editor->Caption() == tool)
                form->findChild<QMdiArea *>()->setActiveSubWindow(editor);
        QCOMPARE(form->ActiveEditor()->Caption(), tool);
        QVERIFY(item(*form, "NextErrorItem")->isEnabled());
        item(*form, "NextErrorItem")->trigger();
        QCOMPARE(messages->Current(), 0);
        QCOMPARE(form->ActiveEditor()->RichEdit1->CaretLineColumn().first, 5);

        // Enter on the Caused by line opens the helper at its line.
        out->OutputView1->SetSelection(text.indexOf("Caused by:"), 0);
        QTest::keyClick(out->OutputView1, Qt::Key_Return);
        QTRY_COMPARE(form->ActiveEditor() ? form->ActiveEditor()->Caption() : QString(), helper);
        QCOMPARE(form->ActiveEditor()->RichEdit1->CaretLineColumn().first, 4);

        // Next Error from the run's window walks on from there to the next frame.
        form->findChild<QMdiArea *>()->setActiveSubWindow(out);
        QVERIFY(item(*form, "NextErrorItem")->isEnabled());
        item(*form, "NextErrorItem")->trigger();
        QTRY_COMPARE(form->ActiveEditor() ? form->ActiveEditor()->Caption() : QString(), tool);
        QCOMPARE(form->ActiveEditor()->RichEdit1->CaretLineColumn().first, 4);
        QCOMPARE(out->Diagnostics->Current(), 2);
    }

    // Failures say why in the error box and leave nothing started.
    void failuresStartNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("no main") << "NoMain.java" << QByteArray("public class NoMain { }\n") << QString()
                                 << "The class NoMain has no main method to run.";
        QTest::newRow("no class name") << "my prog.java" << QByteArray("class A {}\n") << QString()
                                       << "is not a Java class name.";
        QTest::newRow("no java") << "Hello.java" << QByteArray("class Hello {}\n") << "empty"
                                 << "No Java launcher found.";
    }
    void failuresStartNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QString, path);
        QFETCH(QString, error);
        const QByteArray oldPath = qgetenv("PATH");
        if (!path.isEmpty())
            qputenv("PATH", dir->filePath(path).toUtf8());
        form->OpenEditor(dir->write(name, text), true);
        item(*form, "RunInOutputWindowItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->errors.isEmpty(), javaTimeout);
        qputenv("PATH", oldPath);
        QVERIFY2(prompts->errors.front().contains(error), qPrintable(prompts->errors.front()));
        QVERIFY(!runWindow(*form));
    }

    // F5 runs the program of the active window: an editor's file, the file
    // of a compile's or a run's window; from a run's window its program
    // again. A compile whose window closed itself leaves its editor active.
    void f5RunsTheActiveWindowsProgram()
    {
        const QString hello = dir->write("Hello.java", "public class Hello { public static void main(String[] a) {} }\n");
        const QString main = dir->write("shop/Main.java", "package shop;\npublic class Main {\n"
                                                          "  public static void main(String[] a) {} }\n");
        const QString old = dir->write("Old.java", "public class Old { public static void main(String[] a) {\n"
                                                   "  Integer i = new Integer(1); } }\n");
        const auto ranLast = [&] {
            TRunOutForm *found = nullptr;
            [&] {
                QTRY_VERIFY_WITH_TIMEOUT((found = qobject_cast<TRunOutForm *>(form->ActiveDocument())) &&
                                             !found->Running(), javaTimeout);
            }();
            return found ? found->Caption() : QString();
        };
        const auto f5 = [&] { item(*form, "RunInOutputWindowItem")->trigger(); };
        QMdiArea *area = form->findChild<QMdiArea *>();

        form->OpenEditor(hello, true);
        f5();
        QCOMPARE(ranLast(), QStringLiteral("Hello exited with code 0"));
        form->OpenEditor(main, true);
        TMDIChild *mainEditor = form->ActiveEditor();
        item(*form, "CompileItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(prompts->messages.contains(main + " done compiling."), javaTimeout);
        QTRY_VERIFY(!mainEditor->Latest<TCompOutForm>());
        QCOMPARE(form->ActiveEditor(), mainEditor);
        f5();
        QCOMPARE(ranLast(), QStringLiteral("shop.Main exited with code 0"));
        TRunOutForm *mainRun = mainEditor->Latest<TRunOutForm>();
        // From the run's own window: its program again.
        f5();
        QCOMPARE(ranLast(), QStringLiteral("shop.Main exited with code 0"));
        QVERIFY(mainEditor->Latest<TRunOutForm>() != mainRun);

        // A compile's window that stays: its file.
        form->OpenEditor(old, true);
        TMDIChild *oldEditor = form->ActiveEditor();
        item(*form, "CompileItem")->trigger();
        const auto oldOutput = [&] { return oldEditor->Latest<TCompOutForm>(); };
        QTRY_VERIFY_WITH_TIMEOUT(oldOutput() && !oldOutput()->ReadersRunning(), javaTimeout);
        area->setActiveSubWindow(oldOutput());
        f5();
        QCOMPARE(ranLast(), QStringLiteral("Old exited with code 0"));
        QVERIFY(prompts->errors.isEmpty());
    }

    // A compile that prints an error keeps the program from running.
    void compileErrorsPreventTheRun()
    {
        const QString source = dir->write("Broken.java", "public class Broken { public static void main(String[] a) { x } }\n");
        form->OpenEditor(source, true);
        item(*form, "RunInOutputWindowItem")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(prompts->messages, QStringList{source + " done compiling.\n\nPossible errors!"},
                                  javaTimeout);
        QTest::qWait(200);
        QVERIFY(!runWindow(*form));
        QVERIFY(prompts->errors.isEmpty());
    }
};

QTEST_MAIN(RunOutTest)
#include "runoutform_test.moc"
