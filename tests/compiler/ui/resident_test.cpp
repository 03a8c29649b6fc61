// The resident compiler: the helper against the javac program on the real
// JDK, byte for byte, and its client's life (start, idle end, cancel).
#include "app/ui/Main.h"
#include "build/ui/Compopt.h"
#include "build/ui/compunit.h"
#include "compiler/resident.h"
#include "compiler/ui/CompilerHelper.h"
#include "diagnostics/ui/DiagnosticList.h"
#include "editor/ui/Childwin.h"
#include "editor/ui/RichEdit.h"
#include "uitest.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <csignal>
#include <map>
#include <memory>

namespace {

// What one compile did: both streams, its exit status, the class files it wrote.
struct Outcome {
    // The two streams are kept apart so that a test can tell a message on the wrong one from a
    // missing one.
    QByteArray out, err;
    // Stays -1 when the helper ends a compile with something other than "done", a value no test
    // expects of a finished compile.
    int code = -1;
    std::map<QString, QByteArray> classes;
};

// Every class file under `root`, by its path there; then they are removed,
// so that the next compile writes its own.
std::map<QString, QByteArray> takeClasses(const QString &root)
{
    std::map<QString, QByteArray> classes;
    // The walk goes into subfolders, so classes in package folders and under a relative -d are
    // taken too. So are library classes below `root`: a test that needs one there must write it
    // back, and one kept in another TestFolder is left alone.
    QDirIterator it(root, {"*.class"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            classes[QDir(root).relativeFilePath(file)] = f.readAll();
        QFile::remove(file);
    }
    return classes;
}

// Blocks until javac ends, for at most two minutes. The directory is both where relative names in
// the arguments start and where class files are gathered afterwards, so a test sees what javac
// wrote beside the sources or under a relative -d.
Outcome runJavac(const QString &directory, const QStringList &arguments)
{
    QProcess javac;
    javac.setWorkingDirectory(directory);
    javac.start("javac", arguments);
    javac.waitForFinished(120000);
    return {javac.readAllStandardOutput(), javac.readAllStandardError(), javac.exitCode(), takeClasses(directory)};
}

std::vector<std::string> words(const QStringList &list)
{
    std::vector<std::string> result;
    for (const QString &s : list)
        result.push_back(s.toStdString());
    return result;
}

// A helper started for the javac on PATH in `directory`, once it is ready.
bool startIn(TCompilerHelper &helper, const QString &directory)
{
    // The state changes while events are handled, so the wait has to be one that runs the event
    // loop; a plain sleep would hold up the answer it waits for. False means a minute went by
    // without Ready.
    helper.Prepare("javac", directory.toStdString());
    return QTest::qWaitFor([&] { return helper.CurrentState() == TCompilerHelper::State::Ready; }, 60000);
}

// The counterpart of runJavac: the same directory and arguments give an Outcome that can be
// compared field by field. The helper must be ready, see startIn. The answer comes as a series of
// frames to the callback while qWaitFor runs the event loop, and the class files are taken once
// that wait is over.
Outcome runInHelper(TCompilerHelper &helper, const QString &directory, const QStringList &arguments)
{
    Outcome outcome;
    bool over = false;
    QString last;
    helper.Send("compile",
                kestova::compileFields(words(arguments), QDir(directory).absolutePath().toStdString(),
                                       kestova::environmentLocale()),
                [&](const kestova::Frame &frame) {
                    // Output may come in several frames, so their texts are joined in the order
                    // they arrive. A frame that is neither "out" nor "err" is taken as the end of
                    // the compile, whatever its name, so a failure ends the wait at once instead
                    // of running into the timeout.
                    if (frame.name == "out")
                        outcome.out += QByteArray::fromStdString(frame.field(1));
                    else if (frame.name == "err")
                        outcome.err += QByteArray::fromStdString(frame.field(1));
                    else {
                        over = true;
                        last = QString::fromStdString(frame.name);
                        // The exit status travels as decimal text: a "done" frame with "1" in its
                        // field gives code 1.
                        outcome.code = frame.name == "done" ? std::stoi(frame.field(1)) : -1;
                    }
                });
    if (!QTest::qWaitFor([&] { return over; }, 120000))
        qWarning("the helper never answered");
    if (last != "done")
        qWarning("the helper ended the compile with %s", qPrintable(last));
    outcome.classes = takeClasses(directory);
    return outcome;
}

// Annotation processors that misbehave as a user's might, each in a class
// of its own, compiled into `dir`: away from the compiles' folders, whose
// class files the tests take.
bool writeProcessors(const TestFolder &dir)
{
    // Each body becomes the inside of process(), so it can use `a`, `r`, pause() and setUps from
    // the class text below. process() runs once per round, the last one included; Counts therefore
    // asks processingOver(), which leaves one line for a compile with a single round of sources.
    const std::map<QString, QString> bodies = {
        // Says something, lets it reach the workbench, and ends the JVM.
        {"Exits", "System.err.println(\"about to end\"); pause(500); System.exit(3);"},
        // Loops where no cancel reaches it (asleep, to spare the machine).
        {"Spins", "while (a != null) try { Thread.sleep(50); } catch (InterruptedException e) {}"},
        // Waits where a cancel's interrupt reaches it.
        {"Sleeps", "pause(60000);"},
        // Tells how often its class has been set up: once per compile when
        // nothing of one compile is kept for the next. On System.out, which
        // is the compile's output as javac's own messages are.
        {"Counts", "if (!r.processingOver()) System.out.println(\"set up \" + setUps + \" times\");"},
    };
    // The "*" makes javac run the processor on sources without annotations, as the small test
    // classes are. setUps is static, so it goes on counting as long as the loaded class is kept.
    // pause() turns an interrupt into an exception, which ends the compile instead of letting it
    // go on early.
    for (const auto &[name, body] : bodies)
        dir.write(name + ".java",
                  QString("import java.util.Set;\n"
                          "import javax.annotation.processing.*;\n"
                          "import javax.lang.model.SourceVersion;\n"
                          "import javax.lang.model.element.TypeElement;\n"
                          "@SupportedAnnotationTypes(\"*\")\n"
                          "public class %1 extends AbstractProcessor {\n"
                          "  static int setUps;\n"
                          "  public %1() { setUps++; }\n"
                          "  public SourceVersion getSupportedSourceVersion() { return SourceVersion.latestSupported(); }\n"
                          "  static void pause(long ms) { try { Thread.sleep(ms); } catch (InterruptedException e) { throw new IllegalStateException(e); } }\n"
                          "  public boolean process(Set<? extends TypeElement> a, RoundEnvironment r) { %2 return false; }\n"
                          "}\n")
                      .arg(name, body)
                      .toUtf8());
    // Not runJavac: that would take away the class files which the later compiles load through
    // -processorpath.
    QProcess javac;
    javac.setWorkingDirectory(dir.path());
    javac.start("javac", {"-d", ".", "Exits.java", "Spins.java", "Sleeps.java", "Counts.java"});
    javac.waitForFinished(120000);
    if (javac.exitCode() != 0)
        qWarning("the processors did not compile: %s", javac.readAllStandardError().constData());
    return javac.exitCode() == 0;
}

// Signal 0 delivers nothing and only asks whether the process exists. A child that has ended still
// counts as existing until its parent has collected its exit status, so the wait keeps the event
// loop running and allows ten seconds.
bool processGone(pid_t pid)
{
    return QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; }, 10000);
}

} // namespace

// Some tests drive the whole workbench through its menu items and read its output window; others
// talk to a TCompilerHelper of their own, without a window. Both take plain javac as the measure
// of what is right. The folder, prompts and form are new for each test, while the compiled
// processors serve them all.
class ResidentTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> dir;
    TestFolder tools; // the processors
    std::unique_ptr<ScriptedPrompts> prompts;
    // Built on *prompts, so it is declared after it and destroyed before it.
    std::unique_ptr<TMainForm> form;

    // The workbench, with `settings` as its settings file.
    void startWorkbench(const QByteArray &settings = {})
    {
        dir->write("TOLVANE.INI", settings);
        form = std::make_unique<TMainForm>(*prompts, QStringList{"kestova"});
        showAndStart(*form);
    }
    // Its further switches name one of the processors.
    void startWithProcessor(const QString &processor)
    {
        startWorkbench("[Build]\nMoreSwitches=-processorpath " + tools.path().toUtf8() + " -processor " +
                       processor.toUtf8() + "\n");
    }
    // The helper is a child of the form and ends with it, so this may be called only between
    // startWorkbench() and cleanup(). It is looked up at each call and not kept.
    TCompilerHelper &helper() const { return *form->findChild<TCompilerHelper *>(); }
    bool helperReady() const
    {
        return QTest::qWaitFor([this] { return helper().CurrentState() == TCompilerHelper::State::Ready; }, 60000);
    }
    // Set by open() and used by compile(), which therefore needs an open() before it in the same
    // test.
    TMDIChild *editor = nullptr; // the file opened last

    void open(const QString &file)
    {
        form->OpenEditor(file, true);
        editor = form->ActiveEditor();
    }
    // Compiles the file opened last and waits for the verdict's box.
    TCompOutForm *compile()
    {
        // The box of an earlier compile would end the wait below at once, so the list is emptied
        // first. A test that wants to compare two verdicts must copy the first before it compiles
        // again.
        prompts->messages.clear();
        // Another window may have come to the front since open(); the menu item is to act on the
        // source's window.
        form->findChild<QMdiArea *>()->setActiveSubWindow(editor);
        item(*form, "CompileItem")->trigger();
        if (!QTest::qWaitFor([this] { return !prompts->messages.isEmpty(); }, 60000))
            return nullptr;
        return editor->Latest<TCompOutForm>();
    }

private slots:
    // Runs once, before the first test. A QVERIFY that fails here keeps the tests from running, so
    // none of them has to ask whether the processors are there.
    void initTestCase()
    {
        QVERIFY(writeProcessors(tools));
    }
    void init()
    {
        dir = std::make_unique<TestFolder>();
        prompts = std::make_unique<ScriptedPrompts>();
    }
    void cleanup()
    {
        // The form goes first because it still uses the prompts and its helper may be at work in
        // the folder. QtTest calls this after a failed test too.
        form.reset();
        prompts.reset();
        dir.reset();
    }

    void startsWithTheFirstJavaFileNeverBefore()
    {
        startWorkbench();
        // That something does not start can only be shown by giving it time to: the event loop
        // runs for half a second before the state is read.
        QTest::qWait(500);
        QCOMPARE(helper().CurrentState(), TCompilerHelper::State::NotStarted);
        open(dir->write("notes.txt", "not Java\n"));
        QTest::qWait(200);
        QCOMPARE(helper().CurrentState(), TCompilerHelper::State::NotStarted);
        open(dir->write("Hello.java", "class Hello {}\n"));
        QVERIFY(helperReady());
        const pid_t pid = helper().Pid();
        QVERIFY(pid > 0);
        // Another Compiler Path: the helper of the old one ends.
        prompts->modals.push_back([this](QDialog &) {
            // This answer is queued before the menu item is triggered, since the dialog is
            // answered while trigger() is still running. The new path is the test's own folder,
            // which holds no javac.
            form->findChild<TCompileOptForm *>()->JavaPath->setText(dir->path());
            return true;
        });
        item(*form, "JavaOptions1")->trigger();
        // The state is Gone as soon as the dialog has closed, without a wait; the process itself
        // may take a little longer.
        QCOMPARE(helper().CurrentState(), TCompilerHelper::State::Gone);
        QVERIFY(processGone(pid));
    }

    // The compile must work without the helper, and neither opening the file nor compiling it may
    // start one; the short wait gives a late start time to show.
    void turnedOffItNeverStarts()
    {
        startWorkbench("[Editor]\nResidentCompiler=0\n");
        open(dir->write("Hello.java", "class Hello { int x = \"s\"; }\n"));
        TCompOutForm *output = compile();
        QVERIFY(output);
        QVERIFY(!output->InHelper());
        QTest::qWait(300);
        QCOMPARE(helper().CurrentState(), TCompilerHelper::State::NotStarted);
    }

    void theWindowShowsWhatJavacShows()
    {
        startWorkbench();
        dir->write("Other.java", "class Other { static int f() { return \"no\"; } }\n");
        open(dir->write("Hello.java", "public class Hello { int x = Other.f(); String s = 1; }\n"));
        QVERIFY(helperReady());
        TCompOutForm *resident = compile();
        QVERIFY(resident && resident->InHelper());
        // Everything to be compared is copied before the second compile, which empties the
        // prompts' list.
        const std::string shown(resident->RichEdit1->Bytes());
        const QStringList verdict = prompts->messages;
        const int messages = resident->Diagnostics->Count();
        const QString caption = resident->windowTitle();
        // With the helper turned off, the same window's next compile runs the javac program, so
        // both results come from the same source and settings.
        helper().SetEnabled(false);
        TCompOutForm *program = compile();
        QVERIFY(program && !program->InHelper());
        QCOMPARE(std::string(program->RichEdit1->Bytes()), shown);
        QCOMPARE(prompts->messages, verdict);
        QCOMPARE(program->Diagnostics->Count(), messages);
        QCOMPARE(program->windowTitle(), caption);
        // One error for the String given to `x` and one for the number given to `s`. Without this
        // check two empty results would pass as equal.
        QCOMPARE(messages, 2);
    }

    void theOutputAndClassPathOfTheSettingsReachIt()
    {
        startWorkbench();
        // Relative, as a user may type them: from the source's folder.
        form->findChild<TCompileOptForm *>()->DirectoryPath->setText("classes");
        form->findChild<TCompileOptForm *>()->ClassPath->setText("lib");
        dir->write("src/lib/p/Old.java", "package p; public class Old { public static java.util.List list() { return null; } }\n");
        const Outcome lib = runJavac(dir->filePath("src/lib"), {"p/Old.java"});
        QCOMPARE(lib.code, 0);
        // runJavac has taken the class file out of the folder, so it is written back from the
        // Outcome for the class path to offer.
        dir->write("src/lib/p/Old.class", lib.classes.at("p/Old.class"));
        open(dir->write("src/Use.java", "class Use { void f() { p.Old.list().add(1); } }\n"));
        QVERIFY(helperReady());
        const QString classes = dir->filePath("src/classes");
        QDir().mkpath(classes);
        TCompOutForm *resident = compile();
        QVERIFY(resident && resident->InHelper());
        const std::string shown(resident->RichEdit1->Bytes());
        // Taking the classes also empties the folder, so what is found there after the second
        // compile can only be javac's own.
        const auto written = takeClasses(classes);
        QCOMPARE(written.size(), std::size_t(1)); // Use, with Old from the class path
        helper().SetEnabled(false);
        TCompOutForm *program = compile();
        QVERIFY(program && !program->InHelper());
        QCOMPARE(std::string(program->RichEdit1->Bytes()), shown);
        QVERIFY(takeClasses(classes) == written);
        // The note comes from calling add() on the raw List that Old.list() returns. javac can
        // know that type only by finding Old, so the note shows that the relative class path was
        // followed.
        QVERIFY(QString::fromStdString(shown).contains("Use.java uses unchecked or unsafe operations."));
    }

    // The helper works in one folder at a time. The first compile in `b` is therefore done by
    // javac while a new helper starts there, and the second one finds that helper ready and must
    // show the same bytes.
    void aCompileElsewhereRunsJavacAndMovesTheHelperThere()
    {
        startWorkbench();
        open(dir->write("a/Hello.java", "class Hello {}\n"));
        QVERIFY(helperReady());
        const pid_t pid = helper().Pid();
        // Opening a file elsewhere moves nothing: only a compile needs the place.
        open(dir->write("b/Other.java", "class Other { int x = \"s\"; }\n"));
        QCOMPARE(helper().Pid(), pid);
        TCompOutForm *first = compile();
        QVERIFY(first && !first->InHelper());
        QVERIFY(processGone(pid));
        QVERIFY(helperReady());
        // The temporary folder may be reached through a symbolic link, so the helper's directory
        // is compared with the resolved path.
        QCOMPARE(QString::fromStdString(helper().Directory()), QDir(dir->filePath("b")).canonicalPath());
        const std::string shown(first->RichEdit1->Bytes());
        TCompOutForm *second = compile();
        QVERIFY(second && second->InHelper());
        QCOMPARE(std::string(second->RichEdit1->Bytes()), shown);
    }

    void notAJdksJavacRunsAsTheProgramItIs()
    {
        startWorkbench();
        QDir().mkpath(dir->filePath("jdk"));
        // The linked program bears the name javac but belongs to no JDK. It prints what its source
        // tells it: a line that begins with "err" comes out as the rest of that line.
        QVERIFY(QFile::link(KESTOVA_STANDIN_COMPILER, dir->filePath("jdk/javac")));
        form->findChild<TCompileOptForm *>()->JavaPath->setText(dir->filePath("jdk"));
        open(dir->write("Hello.java", "err Hello.java:1: error: from the stand-in\n"));
        TCompOutForm *output = compile();
        QVERIFY(output && !output->InHelper());
        QCOMPARE(std::string(output->RichEdit1->Bytes()), "Hello.java:1: error: from the stand-in\n");
        // Neither opening a Java file nor compiling it tried to start a helper with this program.
        QCOMPARE(helper().CurrentState(), TCompilerHelper::State::NotStarted);
    }

    void aHelperThatDiesMidCompileLeavesTheRestToJavac()
    {
        startWithProcessor("Exits");
        const QString source = dir->write("Hello.java", "class Hello {}\n");
        // What javac does alone is the measure: the processor's System.exit(3) ends its JVM as
        // well, so the note is printed and the exit status is 3.
        const Outcome javac = runJavac(
            dir->path(), {"-processorpath", tools.path(), "-processor", "Exits", "Hello.java"});
        QVERIFY(javac.err.contains("about to end"));
        QCOMPARE(javac.code, 3);
        open(source);
        QVERIFY(helperReady());
        const pid_t pid = helper().Pid();
        TCompOutForm *output = compile();
        // The compile began in the helper, but the window reports where it was finished, and that
        // was javac.
        QVERIFY(output && !output->InHelper());
        QVERIFY(processGone(pid));
        // Each byte once: the note the helper showed, then nothing javac
        // printed again; the verdict goes by javac's end.
        QCOMPARE(QByteArray::fromStdString(std::string(output->RichEdit1->Bytes())), javac.err + javac.out);
        QCOMPARE(prompts->messages, QStringList{source + " done compiling.\n\nPossible errors!"});
    }

    void stopCancelsInTheHelperOrEndsIt_data()
    {
        QTest::addColumn<QString>("processor");
        QTest::addColumn<bool>("helperSurvives");
        // Sleeps waits in pause(), where the interrupt becomes an exception and ends the compile,
        // so the helper can go on. Spins catches the interrupt and loops on, so only ending the
        // process stops it.
        QTest::newRow("a compile that notices the cancel") << "Sleeps" << true;
        QTest::newRow("a compiler in a loop") << "Spins" << false;
    }
    void stopCancelsInTheHelperOrEndsIt()
    {
        QFETCH(QString, processor);
        QFETCH(bool, helperSurvives);
        startWithProcessor(processor);
        const QString source = dir->write("Hello.java", "class Hello {}\n");
        open(source);
        QVERIFY(helperReady());
        const pid_t pid = helper().Pid();
        item(*form, "CompileItem")->trigger();
        // The output window is there as soon as trigger() returns, with its compile still running,
        // so it can be fetched without a wait.
        TCompOutForm *output = editor->Latest<TCompOutForm>();
        QVERIFY(output && output->Running());
        QTest::qWait(500); // well inside the processor
        item(*form, "StopItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), 10000);
        // A cancelled compile gets the plain verdict, without the "Possible errors!" that a javac
        // ending with status 3 brings.
        QCOMPARE(prompts->messages, QStringList{source + " done compiling."});
        QVERIFY(!QFile::exists(dir->filePath("Hello.class")));
        if (helperSurvives) {
            // The same process id shows that the helper lived through the cancel and was not
            // replaced by a new one.
            QCOMPARE(helper().Pid(), pid);
            QCOMPARE(helper().CurrentState(), TCompilerHelper::State::Ready);
        } else {
            QVERIFY(processGone(pid));
            QCOMPARE(helper().CurrentState(), TCompilerHelper::State::Gone);
        }
        // Started again when next needed.
        helper().Prepare("javac", dir->path().toStdString());
        QVERIFY(helperReady());
    }

    void endsWhenUnused()
    {
        TestFolder folder;
        TCompilerHelper helper;
        // Set before the start, so the short time holds from the first wait on. It is running once
        // the helper is ready, so the compile has to follow without delay.
        helper.SetIdleEnd(std::chrono::milliseconds(300));
        QVERIFY(startIn(helper, folder.path()));
        const pid_t pid = helper.Pid();
        // A compile holds it up: the wait starts again after it.
        folder.write("Hello.java", "class Hello {}\n");
        QCOMPARE(runInHelper(helper, folder.path(), {"Hello.java"}).code, 0);
        // Read straight after the compile: a wait still counted from before it could have run out
        // by now.
        QCOMPARE(helper.CurrentState(), TCompilerHelper::State::Ready);
        QTRY_COMPARE_WITH_TIMEOUT(helper.CurrentState(), TCompilerHelper::State::Gone, 5000);
        QVERIFY(processGone(pid));
    }

    void eachCompileIsFresh()
    {
        TestFolder folder, lib;
        // A class on the class path, as javac wrote it.
        const auto writeA = [&lib](const QByteArray &source) {
            lib.write("A.java", source);
            const Outcome a = runJavac(lib.path(), {"A.java"});
            // runJavac took the class file, so it is put back beside its source. The result is
            // true only if javac succeeded and the write gave back a path.
            return a.code == 0 && !lib.write("A.class", a.classes.at("A.class")).isEmpty();
        };
        QVERIFY(writeA("public class A { public static int f() { return 1; } }\n"));
        // The call of A.f() ties this class to the library, and the raw List gives -Xlint
        // something to warn of.
        folder.write("Use.java", "class Use { int x = A.f(); java.util.List raw; }\n");
        TCompilerHelper helper;
        QVERIFY(startIn(helper, folder.path()));
        const QStringList counted = {"-processorpath", tools.path(), "-processor", "Counts",
                                     "-classpath", lib.path(), "Use.java"};
        const Outcome first = runInHelper(helper, folder.path(), QStringList{"-Xlint:all"} + counted);
        QCOMPARE(first.code, 0);
        // If the processor's class were kept between compiles, its static count would go on and
        // the second compile would say "set up 2 times".
        QVERIFY(first.out.contains("set up 1 times"));
        QVERIFY(first.err.contains("warning: [rawtypes]"));
        // The processor is set up anew, and -Xlint went with its compile.
        const Outcome second = runInHelper(helper, folder.path(), counted);
        QCOMPARE(second.code, 0);
        QCOMPARE(second.out, first.out);
        // Empty although the source still has its raw List: the warning came from the first
        // compile's -Xlint:all, which must not carry over.
        QCOMPARE(second.err, QByteArray());
        // The class it uses changes on disk: it is read again.
        QVERIFY(writeA("public class A { public static int g() { return 1; } }\n"));
        const Outcome third = runInHelper(helper, folder.path(), counted);
        const Outcome javac = runJavac(folder.path(), counted);
        QCOMPARE(third.err, javac.err);
        QCOMPARE(third.out, javac.out);
        // A now has g() in place of f(), so Use no longer compiles. A helper that remembered the
        // old A would end with 0 here.
        QCOMPARE(third.code, 1);
        QVERIFY(third.err.contains("cannot find symbol"));
    }

    void sameAsJavac_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("files"); // name, text, name, text...
        QTest::addColumn<QStringList>("arguments");
        const QString hello = "public class Hello { public static void main(String[] a) { System.out.println(1); } }\n";
        QTest::newRow("clean") << "C.UTF-8" << QStringList{"Hello.java", hello} << QStringList{"Hello.java"};
        QTest::newRow("errors in two files")
            << "C.UTF-8"
            << QStringList{"Hello.java", "public class Hello { int x = Other.f(); String s = 1; }\n", "Other.java",
                           "class Other { static int f() { return \"no\"; } }\n"}
            << QStringList{"-encoding", "UTF-8", "Hello.java"};
        // One source for two rows: with the switches javac warns of each place, without them it
        // only sums up in notes.
        const QString warned = "import java.util.*;\n"
                               "class Warned { List raw = new ArrayList(); Integer i = new Integer(1);\n"
                               "  Object o = (Object) \"s\"; }\n";
        QTest::newRow("warnings with -Xlint and -deprecation")
            << "C.UTF-8" << QStringList{"Warned.java", warned}
            << QStringList{"-Xlint:all", "-deprecation", "-g", "Warned.java"};
        QTest::newRow("deprecation noted without the switch")
            << "C.UTF-8" << QStringList{"Warned.java", warned} << QStringList{"Warned.java"};
        QTest::newRow("a name with a blank")
            << "C.UTF-8" << QStringList{"my dir/two words.java", "class Two { int x = \"s\"; }\n"}
            << QStringList{"my dir/two words.java"};
        // The wrong type of `x` makes javac quote the source line, and the whole class stands on
        // that line, so the accents and the euro sign have to pass through the output in both
        // locales.
        const QString accented = "class Accent { String s = \"d\u00e9j\u00e0 \u20ac\"; int x = \"\u00e9t\u00e9\"; }\n";
        for (const QString locale : {"C", "C.UTF-8"}) {
            QTest::addRow("non-ASCII text, %s", qPrintable(locale))
                << locale << QStringList{"Accent.java", accented}
                << QStringList{"-encoding", "UTF-8", "Accent.java"};
            QTest::addRow("non-ASCII text without -encoding, %s", qPrintable(locale))
                << locale << QStringList{"Accent.java", accented} << QStringList{"Accent.java"};
        }
        // Lib has two() but not three(), so a single error is expected if lib is found; were it
        // not, both calls would fail. The empty out/.keep is there to make the output folder exist
        // beforehand.
        QTest::newRow("-d and -classpath, relative")
            << "C.UTF-8"
            << QStringList{"lib/p/Lib.java", "package p; public class Lib { public static int two() { return 2; } }\n",
                           "Use.java", "class Use { int x = p.Lib.two(); int y = p.Lib.three(); }\n", "out/.keep", ""}
            << QStringList{"-d", "out", "-classpath", "lib", "Use.java"};
        QTest::newRow("a missing file") << "C.UTF-8" << QStringList{} << QStringList{"Missing.java"};
        QTest::newRow("-version on standard output") << "C.UTF-8" << QStringList{} << QStringList{"-version"};
        QTest::newRow("an unknown option") << "C.UTF-8" << QStringList{} << QStringList{"-nonsense", "A.java"};
    }
    void sameAsJavac()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, files);
        QFETCH(QStringList, arguments);
        // The helper and javac alike take their locale from the environment they start in.
        qputenv("LC_ALL", locale.toUtf8());
        TestFolder dir;
        // The list holds names and texts in turn, so the step is two. An empty list writes
        // nothing, which is what the rows without sources want.
        for (qsizetype i = 0; i + 1 < files.size(); i += 2)
            dir.write(files[i], files[i + 1].toUtf8());
        // javac goes first, and runJavac removes its class files, so the helper starts from the
        // same folder contents and cannot pass with classes left by javac.
        const Outcome javac = runJavac(dir.path(), arguments);
        TCompilerHelper helper;
        QVERIFY(startIn(helper, dir.path()));
        const Outcome resident = runInHelper(helper, dir.path(), arguments);
        // The variable has to last until here, because runInHelper reads the locale again when it
        // sends the compile.
        qunsetenv("LC_ALL");
        QCOMPARE(resident.err, javac.err);
        QCOMPARE(resident.out, javac.out);
        QCOMPARE(resident.code, javac.code);
        // Same paths and same bytes; for a compile that fails in both, two empty maps are equal as
        // well.
        QVERIFY(resident.classes == javac.classes);
    }
};

// The class is declared in a source file and not in a header, so its moc output has to be included
// at the end, after the declaration.
QTEST_MAIN(ResidentTest)
#include "resident_test.moc"
