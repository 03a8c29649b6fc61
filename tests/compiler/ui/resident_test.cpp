// The resident compiler: the helper against the javac program on the real
// JDK, byte for byte, and its client's life (start, idle end, cancel).
#include "compiler/resident.h"
#include "compiler/ui/CompilerHelper.h"
#include "uitest.h"

#include <QDirIterator>
#include <QProcess>
#include <map>

namespace {

// What one compile did: both streams, its exit status, the class files it wrote.
struct Outcome {
    QByteArray out, err;
    int code = -1;
    std::map<QString, QByteArray> classes;
};

// Every class file under `root`, by its path there; then they are removed,
// so that the next compile writes its own.
std::map<QString, QByteArray> takeClasses(const QString &root)
{
    std::map<QString, QByteArray> classes;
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
    helper.Prepare("javac", directory.toStdString());
    return QTest::qWaitFor([&] { return helper.CurrentState() == TCompilerHelper::State::Ready; }, 60000);
}

Outcome runInHelper(TCompilerHelper &helper, const QString &directory, const QStringList &arguments)
{
    Outcome outcome;
    bool over = false;
    QString last;
    helper.Send("compile",
                kestova::compileFields(words(arguments), QDir(directory).absolutePath().toStdString(),
                                       kestova::environmentLocale()),
                [&](const kestova::Frame &frame) {
                    if (frame.name == "out")
                        outcome.out += QByteArray::fromStdString(frame.field(1));
                    else if (frame.name == "err")
                        outcome.err += QByteArray::fromStdString(frame.field(1));
                    else {
                        over = true;
                        last = QString::fromStdString(frame.name);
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

} // namespace

class ResidentTest : public QObject {
    Q_OBJECT

private slots:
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
        const QString accented = "class Accent { String s = \"d\u00e9j\u00e0 \u20ac\"; int x = \"\u00e9t\u00e9\"; }\n";
        for (const QString locale : {"C", "C.UTF-8"}) {
            QTest::addRow("non-ASCII text, %s", qPrintable(locale))
                << locale << QStringList{"Accent.java", accented}
                << QStringList{"-encoding", "UTF-8", "Accent.java"};
            QTest::addRow("non-ASCII text without -encoding, %s", qPrintable(locale))
                << locale << QStringList{"Accent.java", accented} << QStringList{"Accent.java"};
        }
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
        for (qsizetype i = 0; i + 1 < files.size(); i += 2)
            dir.write(files[i], files[i + 1].toUtf8());
        const Outcome javac = runJavac(dir.path(), arguments);
        TCompilerHelper helper;
        QVERIFY(startIn(helper, dir.path()));
        const Outcome resident = runInHelper(helper, dir.path(), arguments);
        qunsetenv("LC_ALL");
        QCOMPARE(resident.err, javac.err);
        QCOMPARE(resident.out, javac.out);
        QCOMPARE(resident.code, javac.code);
        QVERIFY(resident.classes == javac.classes);
    }
};

QTEST_MAIN(ResidentTest)
#include "resident_test.moc"
