// Long use in one run.
//   bench_soak compiles COMPILER_DIR SOURCE COUNT   compile COUNT times, closing each output window;
//                                                   resources after the first compile and after the last
//   bench_soak runs JAVA_DIR SOURCE COUNT        run SOURCE's compiled class COUNT times, closing each
//                                                   run window; resources after the first run and after the last
//   bench_soak big FILE                             open FILE, type at its end, save it
#include "editor/ui/Childwin.h"
#include "build/ui/Compopt.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "benchprompts.h"
#include "benchutil.h"
#include "build/ui/compunit.h"
#include "run/ui/RunOutForm.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

struct Usage {
    int descriptors = 0, threads = 0, children = 0, zombies = 0;
    long rssKb = 0;
};

Usage usage()
{
    Usage u;
    u.descriptors = static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    u.threads = static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
    const QString self = QString::number(getpid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream stat(("/proc/" + pid + "/stat").toStdString());
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...: the name may hold blanks, so read after the last ')'.
        const auto close = line.rfind(')');
        char state = 0;
        long ppid = 0;
        if (close == std::string::npos || std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) != 2)
            continue;
        if (QString::number(ppid) == self) {
            ++u.children;
            u.zombies += state == 'Z';
        }
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            u.rssKb = std::stol(line.substr(6));
    return u;
}

void print(const char *when, const Usage &u)
{
    std::printf("%s: descriptors=%d threads=%d children=%d zombies=%d rss_kb=%ld\n", when, u.descriptors, u.threads,
                u.children, u.zombies, u.rssKb);
}

void waitUntil(const std::function<bool()> &done)
{
    // Outside exec(), windows closed with deleteLater go only when asked to.
    while (!done()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Reader threads and reapers end on their own a moment after the verdict.
Usage settled()
{
    Usage last = usage();
    for (int i = 0; i < 50; ++i) {
        QTimer::singleShot(20, [] {});
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 30);
        const Usage now = usage();
        if (now.threads == last.threads && now.children == last.children)
            return now;
        last = now;
    }
    return last;
}

// Does `once` (the run's number, from 0) count times, each leaving no window
// behind; resources after the first time and after the last must be flat.
bool flat(const char *what, int count, const std::function<bool(int)> &once)
{
    Usage first;
    for (int i = 0; i < count; ++i) {
        if (!once(i))
            return false;
        if (i == 0)
            print(("after the first " + std::string(what)).c_str(), first = settled());
    }
    const Usage last = settled();
    print(("after the last " + std::string(what)).c_str(), last);
    return last.descriptors == first.descriptors && last.threads <= first.threads && last.children == 0 &&
           last.zombies == 0;
}

int compiles(const QString &compilerDir, const QString &source, int count)
{
    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    form.findChild<TCompileOptForm *>()->JavaPath->setText(compilerDir);
    form.OpenEditor(source, true);
    TMDIChild *editor = form.ActiveEditor();
    const bool ok = flat("compile", count, [&](int) {
        prompts.messages.clear();
        form.findChild<QMdiArea *>()->setActiveSubWindow(editor);
        form.findChild<QAction *>(QStringLiteral("CompileItem"))->trigger();
        waitUntil([&] { return !prompts.messages.isEmpty(); });
        if (TCompOutForm *output = editor->Latest<TCompOutForm>())
            output->close();
        waitUntil([&] { return !editor->Latest<TCompOutForm>(); });
        return true;
    });
    std::printf("compiles=%d verdict=\"%s\"\n", count, prompts.messages.value(0).section(QLatin1Char('\n'), -1).toUtf8().constData());
    return ok ? 0 : 1;
}

int runs(const QString &javaDir, const QString &source, int count)
{
    alarm(900); // a run that hangs ends the soak instead of holding it up
    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    form.findChild<TCompileOptForm *>()->JavaPath->setText(javaDir);
    form.OpenEditor(source, true);
    TMDIChild *editor = form.ActiveEditor();
    QString caption;
    const bool ok = flat("run", count, [&](int i) {
        form.findChild<QMdiArea *>()->setActiveSubWindow(editor);
        form.findChild<QAction *>(QStringLiteral("RunInOutputWindowItem"))->trigger();
        // Every run starts at once: the class is compiled beforehand.
        TRunOutForm *run = editor->Latest<TRunOutForm>();
        if (!run || !prompts.messages.isEmpty()) {
            std::printf("run %d did not start: %s\n", i + 1, prompts.messages.join(QLatin1Char('|')).toUtf8().constData());
            return false;
        }
        waitUntil([&] { return !run->Running(); });
        caption = run->Caption();
        run->close();
        waitUntil([&] { return !editor->Latest<TRunOutForm>(); });
        return true;
    });
    std::printf("runs=%d caption=\"%s\"\n", count, caption.toUtf8().constData());
    return ok ? 0 : 1;
}

int big(const QString &file)
{
    const auto start = std::chrono::steady_clock::now();
    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    form.show();
    form.OpenEditor(file, true);
    TMDIChild *editor = form.ActiveEditor();
    editor->repaint();
    const double openMs = benchElapsedMs(start);
    TRichEdit *edit = editor->RichEdit1;
    const auto end = static_cast<long long>(edit->Bytes().size());
    edit->ReplaceRange(end, end, "// edited at the end\n");
    const auto saveStart = std::chrono::steady_clock::now();
    editor->Save();
    std::printf("big open_ms=%.1f save_ms=%.1f peak_kb=%ld messages=%lld\n", openMs, benchElapsedMs(saveStart),
                benchPeakRssKb(), static_cast<long long>(prompts.messages.size()));
    return prompts.messages.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QByteArray mode = argc > 1 ? argv[1] : "";
    if (mode == "compiles" && argc == 5)
        return compiles(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    if (mode == "runs" && argc == 5)
        return runs(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    if (mode == "big" && argc == 3)
        return big(QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "usage: bench_soak compiles DIR SOURCE COUNT | runs DIR SOURCE COUNT | big FILE\n");
    return 2;
}
