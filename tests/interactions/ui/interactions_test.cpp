// The Interactions window with the real JDK: the helper, its engine and
// everything the transcript shows, through the window's controls.
#include "uitest.h"

#include "app/ui/Main.h"
#include "interactions/helper.h"
#include "interactions/history.h"
#include "interactions/ui/Interactions.h"
#include "output/ui/OutputView.h"

#include <QClipboard>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <csignal>
#include <dirent.h>
#include <memory>
#include <sys/types.h>

namespace {

QString transcript(const TInteractions &w)
{
    const auto bytes = w.Transcript->Text().bytes();
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The engine's first start takes a second or two, more on a busy machine.
constexpr int engineWait = 60000;

// Whether any process of the group `group` is still there.
bool groupAlive(pid_t group)
{
    return group > 0 && ::kill(-group, 0) == 0;
}

} // namespace

class InteractionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> m_folder;
    ScriptedPrompts m_prompts;
    QString m_java = QStringLiteral("/usr/bin/java");
    QString m_classPath;
    QString m_source; // the program being edited, whose unnamed package's sources the engine takes in

    std::unique_ptr<TInteractions> open()
    {
        TInteractions::Setup setup;
        setup.java = [this] { return m_java.toStdString(); };
        setup.classPath = [this] { return m_classPath.toStdString(); };
        setup.sources = [this] { return kestova::unnamedPackageSources(m_source.toStdString()); };
        auto w = std::make_unique<TInteractions>(m_prompts, std::move(setup));
        w->resize(800, 600);
        w->show();
        return w;
    }

    // Types the text into the input and presses Enter, as a user does.
    static void enter(TInteractions &w, const QString &text)
    {
        w.Input->SetText(text.toStdString());
        QTest::keyClick(w.Input, Qt::Key_Return);
    }

    // Evaluates and waits until the transcript holds `expected`.
    static bool evaluate(TInteractions &w, const QString &text, const QString &expected)
    {
        enter(w, text);
        return shown(w, expected);
    }

    // Waits until the transcript holds `expected` and no snippet runs.
    static bool shown(TInteractions &w, const QString &expected)
    {
        if (QTest::qWaitFor([&] { return transcript(w).contains(expected) && !w.Running(); }, engineWait))
            return true;
        qWarning().noquote() << "the transcript holds no" << expected << "but:\n" << transcript(w).right(2000);
        return false;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        m_java = QStringLiteral("/usr/bin/java");
        m_classPath.clear();
        m_source.clear();
    }

    // The Run menu's item opens the one pane; the menu's Stop, Select All
    // and Copy act on it as on a run window.
    void runMenuOpensOnePane()
    {
        TMainForm form(m_prompts, {});
        showAndStart(form);
        QAction *open = item(form, "InteractionsItem");
        QCOMPARE(open->text(), QStringLiteral("Interactions"));
        QCOMPARE(open->statusTip(), QStringLiteral("Try Java statements and expressions"));
        QCOMPARE(open->shortcut(), QKeySequence(Qt::Key_F6));
        const auto run = menu(form, "Run1")->actions();
        const auto stop = run.indexOf(item(form, "StopItem"));
        QVERIFY(run.at(stop + 1)->isSeparator());
        QCOMPARE(run.at(stop + 2), open);
        for (const QAction *other : form.findChildren<QAction *>())
            QVERIFY2(other == open || !other->shortcuts().contains(QKeySequence(Qt::Key_F6)), qPrintable(other->objectName()));

        open->trigger();
        auto *pane = form.findChild<TInteractions *>();
        QVERIFY(pane);
        QCOMPARE(form.ActiveDocument(), pane);
        open->trigger();
        QCOMPARE(form.findChildren<TInteractions *>().size(), 1);

        QVERIFY(evaluate(*pane, "int x = 41;", "x ==> 41\n"));
        enter(*pane, "while (true) { }");
        QVERIFY(QTest::qWaitFor([&] { return item(form, "StopItem")->isEnabled(); }, engineWait));
        item(form, "StopItem")->trigger();
        QVERIFY(QTest::qWaitFor([&] { return transcript(*pane).endsWith("Stopped.\n"); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !item(form, "StopItem")->isEnabled(); }, 10000));
        item(form, "SelectAllItem")->trigger();
        item(form, "CopyItem")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), transcript(*pane));
    }

    void controlsAreNamed()
    {
        auto w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Interactions"));
        QCOMPARE(w->Transcript->accessibleName(), QStringLiteral("Transcript"));
        QCOMPARE(w->Input->accessibleName(), QStringLiteral("Input"));
        QCOMPARE(w->StopBtn->accessibleName(), QStringLiteral("Stop"));
        QCOMPARE(w->ResetBtn->accessibleName(), QStringLiteral("Reset"));
        QVERIFY(w->Input->ShownLanguage() == kestova::Language::Java);
    }

    // Each kind of snippet as the transcript shows it, in the order it happened.
    void evaluatesSnippets()
    {
        auto w = open();
        QVERIFY(evaluate(*w, "int x = 41;", "x ==> 41\n"));
        QVERIFY(evaluate(*w, "x + 1", "$1 ==> 42\n"));
        QVERIFY(evaluate(*w, "int twice(int a) { return 2 * a; }", "created method twice(int)\n"));
        QVERIFY(evaluate(*w, "class Cart { int n; Cart add(int k) { n += k; return this; } }", "created class Cart\n"));
        QVERIFY(evaluate(*w, "new Cart().add(3).n", "$2 ==> 3\n"));
        // Several snippets on one input, printing on both streams between values.
        QVERIFY(evaluate(*w, "System.out.println(\"out\"); int y = twice(x); System.err.println(\"err\"); y + 0",
                         "$3 ==> 82\n"));
        QVERIFY(transcript(*w).contains("out\ny ==> 82\nerr\n$3 ==> 82\n"));
        const auto &text = w->Transcript->Text();
        const std::size_t err = text.bytes().find("err\n$3");
        const auto runs = text.errorRuns(0, text.endOffset());
        QVERIFY(std::any_of(runs.begin(), runs.end(), [&](auto r) { return r.first <= err && r.second >= err + 4; }));
        // A compile error: its message, the snippet's line and a caret under the column.
        QVERIFY(evaluate(*w, "int z = 1;\nx + nothing", "Error on line 2: cannot find symbol\n"));
        QVERIFY(transcript(*w).contains("x + nothing\n    ^\n"));
        // An exception: its class, message and trace.
        QVERIFY(evaluate(*w, "int div(int a) { return 10 / a; }", "created method div(int)"));
        QVERIFY(evaluate(*w, "div(0)", "Exception java.lang.ArithmeticException: / by zero\n\tat div (#"));
        // The echo of each input comes before what it did.
        QVERIFY(transcript(*w).startsWith("> int x = 41;\nx ==> 41\n> x + 1\n$1 ==> 42\n"));
    }

    void unfinishedInputAddsALine()
    {
        auto w = open();
        QVERIFY(evaluate(*w, "int x = 41;", "x ==> 41\n"));
        enter(*w, "if (x > 0) {");
        QVERIFY(QTest::qWaitFor([&] { return w->Input->Text() == "if (x > 0) {\n    "; }, engineWait));
        QVERIFY(!transcript(*w).contains("> if"));
        // Shift+Enter adds a line whatever the text.
        QTest::keyClicks(w->Input, "System.out.println(\"big\");");
        QTest::keyClick(w->Input, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(w->Input, "}");
        QCOMPARE(w->Input->Text(), std::string("if (x > 0) {\n    System.out.println(\"big\");\n}"));
        QTest::keyClick(w->Input, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return transcript(*w).endsWith("}\nbig\n"); }, engineWait));
        QCOMPARE(w->Input->Text(), std::string());
    }

    void stopKeepsTheState()
    {
        auto w = open();
        QVERIFY(evaluate(*w, "int x = 41;", "x ==> 41\n"));
        enter(*w, "while (true) { }");
        QVERIFY(QTest::qWaitFor([&] { return w->Running() && transcript(*w).contains("> while"); }, engineWait));
        QVERIFY(w->StopBtn->isEnabled());
        QTest::mouseClick(w->StopBtn, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return transcript(*w).endsWith("Stopped.\n"); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !w->Running(); }, 10000));
        QVERIFY(evaluate(*w, "x", "x ==> 41\n"));
    }

    // Output without end: the transcript takes it in, Stop ends it, and
    // the engine goes on.
    void stopsAFlood()
    {
        auto w = open();
        QVERIFY(evaluate(*w, "int x = 41;", "x ==> 41\n"));
        enter(*w, "while (true) System.out.println(\"yes, again and again\");");
        QVERIFY(QTest::qWaitFor([&] { return w->Transcript->Text().endOffset() > 2'000'000; }, engineWait));
        w->Stop();
        QVERIFY(QTest::qWaitFor([&] { return !w->Running(); }, 20000));
        QVERIFY(transcript(*w).endsWith("Stopped.\n"));
        QVERIFY(evaluate(*w, "x", "x ==> 41\n"));
    }

    void readsInputWhileRunning()
    {
        auto w = open();
        enter(*w, "String line = new java.util.Scanner(System.in).nextLine();");
        QVERIFY(QTest::qWaitFor(
            [&] { return w->windowTitle() == QStringLiteral("Interactions - waiting for input"); }, engineWait));
        // One line, and the value shows: nothing more is asked for.
        enter(*w, "typed here");
        QVERIFY(shown(*w, "line ==> \"typed here\"\n"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Interactions"));
        // A reader of lines takes them as they come, and nothing read ahead.
        enter(*w, "var in = new java.io.BufferedReader(new java.io.InputStreamReader(System.in));"
                  " String a = in.readLine();");
        QVERIFY(QTest::qWaitFor([&] { return w->windowTitle().endsWith("waiting for input"); }, engineWait));
        enter(*w, "first");
        QVERIFY(shown(*w, "a ==> \"first\"\n"));
        enter(*w, "String b = in.readLine() + System.in.available();");
        QVERIFY(QTest::qWaitFor([&] { return w->windowTitle().endsWith("waiting for input"); }, engineWait));
        enter(*w, "second");
        QVERIFY(shown(*w, "b ==> \"second0\"\n"));
        // Stopped while it waits for input, the state is kept too.
        enter(*w, "int r = System.in.read();");
        QVERIFY(QTest::qWaitFor([&] { return w->windowTitle().endsWith("waiting for input"); }, engineWait));
        w->Stop();
        QVERIFY(QTest::qWaitFor([&] { return transcript(*w).endsWith("Stopped.\n"); }, 10000));
        QVERIFY(evaluate(*w, "line.length() + a.length()", "$1 ==> 15\n"));
        // A line typed for a snippet stopped before it read it is not the
        // next reader's, and that reader says it waits, as the first did.
        enter(*w, "Thread.sleep(100000);");
        QVERIFY(QTest::qWaitFor([&] { return w->Running(); }, engineWait));
        enter(*w, "meant for the stopped one");
        w->Stop();
        QVERIFY(QTest::qWaitFor([&] { return transcript(*w).count("Stopped.\n") == 2 && !w->Running(); }, 10000));
        enter(*w, "String later = new java.util.Scanner(System.in).nextLine();");
        QVERIFY(QTest::qWaitFor([&] { return w->windowTitle().endsWith("waiting for input"); }, engineWait));
        enter(*w, "later");
        QVERIFY(shown(*w, "later ==> \"later\"\n"));
    }

    void exitStartsANewEngine()
    {
        auto w = open();
        QVERIFY(evaluate(*w, "int x = 41;", "x ==> 41\n"));
        QVERIFY(evaluate(*w, "System.exit(3)", "The engine ended with code 3; started a new one.\n"));
        QVERIFY(evaluate(*w, "x", "cannot find symbol"));
        QVERIFY(evaluate(*w, "1 + 1", "$1 ==> 2\n"));
        // The new engine's snippets read what is typed, as the first one's did.
        enter(*w, "String again = new java.util.Scanner(System.in).nextLine();");
        QVERIFY(QTest::qWaitFor([&] { return w->windowTitle().endsWith("waiting for input"); }, engineWait));
        enter(*w, "again");
        QVERIFY(shown(*w, "again ==> \"again\"\n"));
    }

    // The helper killed: the pane says so, and the next input starts a new one.
    void crashStartsANewHelper()
    {
        auto w = open();
        QVERIFY(evaluate(*w, "int x = 41;", "x ==> 41\n"));
        const pid_t first = w->HelperPid();
        QVERIFY(first > 0);
        QCOMPARE(::kill(first, SIGKILL), 0);
        QVERIFY(QTest::qWaitFor([&] { return transcript(*w).contains("ended unexpectedly (signal 9)"); }, 10000));
        QVERIFY(evaluate(*w, "2 + 3", "$1 ==> 5\n"));
        QVERIFY(w->HelperPid() != first);
    }

    // Closing the pane ends the helper and the engine's JVM, its whole group.
    void leavesNoProcess()
    {
        auto w = open();
        QVERIFY(evaluate(*w, "1", "$1 ==> 1\n"));
        const pid_t group = w->HelperPid();
        QVERIFY(groupAlive(group));
        w.reset();
        QVERIFY(QTest::qWaitFor([&] { return !groupAlive(group); }, 10000));
    }

    void resetStartsAFreshEngine()
    {
        auto w = open();
        QVERIFY(evaluate(*w, "int x = 41;", "x ==> 41\n"));
        QTest::mouseClick(w->ResetBtn, Qt::LeftButton);
        QVERIFY(evaluate(*w, "x", "cannot find symbol"));
        // Also while a snippet runs.
        enter(*w, "while (true) { }");
        QVERIFY(QTest::qWaitFor([&] { return w->Running(); }, engineWait));
        QTest::mouseClick(w->ResetBtn, Qt::LeftButton);
        QVERIFY(evaluate(*w, "1 + 2", "$1 ==> 3\n"));
    }

    void withoutAJdk_data()
    {
        QTest::addColumn<QString>("java");
        QTest::addColumn<QString>("said");
        QTest::newRow("no java") << QString() << QStringLiteral("The engine cannot start with java: no java found");
        QTest::newRow("not a program") << QStringLiteral("/nonexistent/bin/java")
                                       << QStringLiteral("/nonexistent/bin/java: it could not be started");
    }
    void withoutAJdk()
    {
        QFETCH(QString, java);
        QFETCH(QString, said);
        TInteractions::Setup setup;
        setup.java = [java]() -> std::string {
            if (java.isEmpty())
                throw kestova::KvError("no java found on the PATH");
            return java.toStdString();
        };
        setup.classPath = [] { return std::string(); };
        TInteractions w(m_prompts, std::move(setup));
        QVERIFY2(transcript(w).contains(said), qPrintable(transcript(w)));
        // Nothing waits: the input goes on taking text, and tries again.
        enter(w, "1 + 1");
        QCOMPARE(transcript(w).count(said), 2);
    }

    // A Java without jdk.jshell (a runtime made of java.base alone).
    void withoutJshell()
    {
        const QString image = m_folder->filePath("jre");
        QProcess jlink;
        jlink.start("/usr/lib/jvm/java-17-openjdk-amd64/bin/jlink",
                    {"--add-modules", "java.base", "--output", image});
        QVERIFY(jlink.waitForFinished(120000));
        QCOMPARE(jlink.exitCode(), 0);
        m_java = image + "/bin/java";
        auto w = open();
        QVERIFY(QTest::qWaitFor([&] { return transcript(*w).contains("has no jdk.jshell module"); }, engineWait));
        QVERIFY(transcript(*w).contains("cannot start with " + m_java));
    }

    void badInput()
    {
        auto w = open();
        // Too long: refused with a line, and kept.
        const std::string paste(1 << 20, 'x');
        w->Input->SetText(paste);
        QTest::keyClick(w->Input, Qt::Key_Return);
        QVERIFY(transcript(*w).contains("The input is too long to evaluate: 1048576 bytes"));
        QCOMPARE(w->Input->Text().size(), paste.size());
        // A snippet of 10,000 lines.
        std::string method = "int count() { int s = 0;\n";
        for (int i = 0; i < 10000; ++i)
            method += "s++;\n";
        method += "return s; }";
        QVERIFY(evaluate(*w, QString::fromStdString(method), "created method count()\n"));
        QVERIFY(evaluate(*w, "count()", "$1 ==> 10000\n"));
        // Outside the BMP, and NUL.
        QVERIFY(evaluate(*w, "String face = \"\U0001F600\";", "face ==> \"\U0001F600\"\n"));
        QVERIFY(evaluate(*w, "face.codePointCount(0, face.length())", "$2 ==> 1\n"));
        QVERIFY(evaluate(*w, QString::fromUtf8("\"a\0b\"", 5), "$3 ==> \"a\\000b\"\n"));
        QVERIFY(evaluate(*w, QString::fromUtf8("1 +\0 2", 6), "illegal character: '\\u0000'"));
        QVERIFY(evaluate(*w, "\"a\\0b\".length()", "==> 3\n"));
    }

    void historyIsKept()
    {
        {
            auto w = open();
            QVERIFY(evaluate(*w, "int a = 1;", "a ==> 1\n"));
            QVERIFY(evaluate(*w, "int b = 2;\nint c = 3;", "c ==> 3\n"));
        }
        const QString file = m_folder->filePath("kestova/interactions.history");
        QCOMPARE(readAll(file), QByteArray("int a = 1;\nint b = 2;\\nint c = 3;\n"));
        auto w = open();
        w->Input->SetText("draft");
        QTest::keyClick(w->Input, Qt::Key_Up);
        QCOMPARE(w->Input->Text(), std::string("int b = 2;\nint c = 3;"));
        // Up walks on only from the first line.
        w->Input->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
        QTest::keyClick(w->Input, Qt::Key_Up);
        QCOMPARE(w->Input->Text(), std::string("int a = 1;"));
        QTest::keyClick(w->Input, Qt::Key_Down);
        QTest::keyClick(w->Input, Qt::Key_Down);
        QCOMPARE(w->Input->Text(), std::string("draft"));
    }

    void completes()
    {
        auto w = open();
        QVERIFY(evaluate(*w, "List<Integer> list = new ArrayList<>();", "list ==> []\n"));
        // One candidate goes in at once.
        w->Input->SetText("Math.sq");
        QTest::keyClick(w->Input, Qt::Key_Tab);
        QVERIFY(QTest::qWaitFor([&] { return w->Input->Text() == "Math.sqrt("; }, engineWait));
        // Several: a list without duplicates, Enter picks.
        w->Input->SetText("list.");
        QTest::keyClick(w->Input, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return w->Completions->isVisible(); }, engineWait));
        QStringList items;
        for (int i = 0; i < w->Completions->count(); ++i)
            items << w->Completions->item(i)->text();
        QVERIFY(items.contains("add("));
        QCOMPARE(items.count("add("), 1);
        QCOMPARE(items.removeDuplicates(), 0);
        QCOMPARE(items.first(), QStringLiteral("add("));
        QTest::keyClick(w->Input, Qt::Key_Down);
        QTest::keyClick(w->Input, Qt::Key_Return);
        QVERIFY(!w->Completions->isVisible());
        QCOMPARE(w->Input->Text(), "list." + items.at(1).toStdString());
        // Escape closes the list and leaves the text.
        w->Input->SetText("list.");
        QTest::keyClick(w->Input, Qt::Key_Tab);
        QVERIFY(QTest::qWaitFor([&] { return w->Completions->isVisible(); }, engineWait));
        QTest::keyClick(w->Input, Qt::Key_Escape);
        QVERIFY(!w->Completions->isVisible());
        QCOMPARE(w->Input->Text(), std::string("list."));
    }

    // The program's classes are on the engine's class path; compiled again,
    // they are seen after the reset the next input brings. (The engine's
    // snippets live in a package, from where no class of the unnamed
    // package can be named: the program's classes are in one.)
    void seesTheProgramsClasses()
    {
        const QString dir = m_folder->filePath("prog");
        const auto compile = [&](const QByteArray &source) {
            m_folder->write("prog/shop/Cart.java", "package shop;\n" + source);
            QProcess javac;
            javac.setWorkingDirectory(dir);
            javac.start("javac", {"shop/Cart.java"});
            QVERIFY(javac.waitForFinished(120000));
            QCOMPARE(javac.exitCode(), 0);
        };
        compile("public class Cart { public int add(int k) { return k; } }\n");
        m_classPath = dir;
        auto w = open();
        QVERIFY(evaluate(*w, "new shop.Cart().add(3)", "$1 ==> 3\n"));
        compile("public class Cart { public int add(int k) { return 10 * k; } }\n");
        w->ProgramCompiled((m_folder->filePath("elsewhere")).toStdString());
        QVERIFY(evaluate(*w, "new shop.Cart().add(4)", "$2 ==> 4\n"));
        w->ProgramCompiled(dir.toStdString());
        QVERIFY(evaluate(*w, "new shop.Cart().add(5)", "$1 ==> 50\n"));
        QVERIFY(transcript(*w).contains("Reset: the program was compiled again.\n> new shop.Cart().add(5)\n"));
    }

    // Classes of the unnamed package cannot be named from a snippet: the
    // engine takes in their sources, and says which it could not.
    void takesInTheUnnamedPackage()
    {
        m_folder->write("prog/Cart.java", "public class Cart {\n  int n;\n  public Cart add(int k) { n += k; return this; }\n}\n");
        m_folder->write("prog/Main.java", "import java.util.List;\npublic class Main { static List<Cart> carts; }\n");
        m_folder->write("prog/Broken.java", "class Broken { int f() { return \"text\"; } }\n");
        m_folder->write("prog/shop/Shop.java", "package shop; public class Shop {}\n");
        m_source = m_folder->filePath("prog/Main.java");
        auto w = open();
        QVERIFY(evaluate(*w, "new Cart().add(3).n", "$1 ==> 3\n"));
        QVERIFY(transcript(*w).startsWith("The engine could not take in " + m_folder->filePath("prog/Broken.java") +
                                          ": incompatible types"));
        QVERIFY(evaluate(*w, "Main.carts", "$2 ==> null\n"));
    }
};

QTEST_MAIN(InteractionsTest)
#include "interactions_test.moc"
