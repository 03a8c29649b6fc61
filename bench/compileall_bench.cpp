// Compile All over a generated program of many classes, from the command to
// the verdict, against the same javac command line run from a shell: the
// two take turns, and the medians and the median of the pairs' ratios (each
// run of the program against the shell's just before it) are printed.
//   bench_compileall [CLASSES [RUNS]]     500 classes, 7 runs each by default
#include "app/ui/Main.h"
#include "benchprompts.h"
#include "benchutil.h"
#include "build/ui/compunit.h"
#include "editor/ui/Childwin.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

// CLASSES classes in ten packages, each using the one before it, so javac
// also resolves names between the files.
bool writeProgram(const QString &root, int classes)
{
    for (int i = 0; i < classes; ++i) {
        const QString package = QStringLiteral("p%1").arg(i % 10);
        const QString uses = i == 0 ? QStringLiteral("Object")
                                    : QStringLiteral("p%1.C%2").arg((i - 1) % 10).arg(i - 1);
        QDir().mkpath(root + "/" + package);
        QFile file(QStringLiteral("%1/%2/C%3.java").arg(root, package).arg(i));
        const QByteArray text = QStringLiteral("package %1;\n"
                                               "public class C%2 {\n"
                                               "    public %3 before;\n"
                                               "    public int value(int x) { return x * %2 + before.hashCode(); }\n"
                                               "    public String name() { return \"C%2\" + value(%2); }\n"
                                               "}\n")
                                    .arg(package)
                                    .arg(i)
                                    .arg(uses)
                                    .toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int classes = argc > 1 ? std::atoi(argv[1]) : 500;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    if (classes < 1 || runs < 1)
        return 2;
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    QFile ini(dir.filePath("TOLVANE.INI"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Editor]\nReopenFiles=0\n") < 0)
        return 2;
    ini.close();
    const QString root = dir.filePath("program");
    if (!writeProgram(root, classes))
        return 2;

    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    form.OpenEditor(root + "/p0/C0.java", true);
    TMDIChild *editor = form.ActiveEditor();
    QAction *compileAll = form.findChild<QAction *>(QStringLiteral("CompileAllItem"));

    QString command; // as the first compile's window shows it
    // One Compile All, from the command to the verdict's message, which ends
    // the measurement; nothing polls meanwhile. Below 0: a wrong verdict.
    const auto throughProgram = [&]() -> double {
        prompts.messages.clear();
        bool done = false;
        prompts.onMessage = [&] { done = true; };
        const auto t0 = std::chrono::steady_clock::now();
        compileAll->trigger();
        if (const TCompOutForm *output = editor->Latest<TCompOutForm>(); output && command.isEmpty())
            command = output->CommandPanel->text();
        while (!done)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = benchElapsedMs(t0);
        if (prompts.messages != QStringList{root + " done compiling."}) {
            std::fprintf(stderr, "unexpected verdict: %s\n", qPrintable(prompts.messages.join(" | ")));
            return -1;
        }
        return ms;
    };
    const auto fromShell = [&]() -> double {
        const auto t0 = std::chrono::steady_clock::now();
        return std::system(command.toLocal8Bit().constData()) == 0 ? benchElapsedMs(t0) : -1;
    };
    // The first run of each finds the command line and warms the caches
    // alike; it is not counted.
    if (throughProgram() < 0 || command.isEmpty() || fromShell() < 0)
        return 1;
    std::vector<double> program, shell, pairs;
    for (int run = 0; run < runs; ++run) {
        shell.push_back(fromShell());
        program.push_back(throughProgram());
        if (shell.back() < 0 || program.back() < 0)
            return 1;
        pairs.push_back(program.back() / shell.back());
    }
    std::printf("compile all, %d classes: %.0f ms from the program vs %.0f ms from a shell = %.3fx; "
                "each run against the shell run before it: median %.3fx (goal <= 1.05x)\n",
                classes, median(program), median(shell), median(program) / median(shell), median(pairs));
    return 0;
}
