// The check for files changed by other programs that runs when the program
// gets the focus back, with fifty editor windows open on real files: the
// check as the frame runs it on the application becoming active again (the
// turn of the event loop that runs it, timed), when nothing changed and when
// one file was rewritten by another program (its reload included). The floor,
// in the same run: fifty stat() calls on the same files, and a turn of the
// event loop with nothing to do.
//   bench_focuscheck [ROUNDS]
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "benchprompts.h"
#include "benchutil.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWindows = 50;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QByteArray source(int n, int version)
{
    QByteArray text = "public class C" + QByteArray::number(n) + " {\n";
    for (int i = 0; i < 200; ++i)
        text += "    int f" + QByteArray::number(i) + " = " + QByteArray::number(i * version) + ";\n";
    return text + "}\n";
}

bool write(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void drain()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The program gets the focus back, as the platform tells the application;
// the turns of the event loop that follow run the check. Timed from the
// news to the loop's rest.
double focusBack()
{
    const auto t = Clock::now();
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    drain();
    return benchElapsedMs(t);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
    QTemporaryDir dir;
    QStringList names;
    for (int n = 0; n < kWindows; ++n) {
        names << dir.filePath(QStringLiteral("C%1.java").arg(n));
        if (!write(names.back(), source(n, 1)))
            return 2;
    }
    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    form.resize(1024, 700);
    form.show();
    for (const QString &name : names)
        form.OpenEditor(name, true);
    drain();
    if (form.findChildren<TMDIChild *>().size() != kWindows || !prompts.messages.isEmpty()) {
        std::fprintf(stderr, "not all windows opened\n");
        return 1;
    }

    std::vector<double> quiet, stats, idle;
    for (int r = 0; r < rounds; ++r) {
        quiet.push_back(focusBack());
        const auto s = Clock::now();
        for (const QString &name : names) {
            struct stat st{};
            ::stat(QFile::encodeName(name).constData(), &st);
        }
        stats.push_back(benchElapsedMs(s));
        const auto e = Clock::now();
        drain();
        idle.push_back(benchElapsedMs(e));
    }

    // Another program rewrites one file; the watcher hears of it before the
    // user comes back.
    std::vector<double> changed;
    bool reloaded = true;
    for (int r = 0; r < std::min(rounds, 9); ++r) {
        const int n = r % kWindows;
        const QByteArray now = source(n, r + 2);
        write(names[n], now);
        const auto until = Clock::now() + std::chrono::milliseconds(50);
        while (Clock::now() < until)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        changed.push_back(focusBack());
        for (TMDIChild *child : form.findChildren<TMDIChild *>())
            if (child->Caption() == names[n])
                reloaded = reloaded && child->RichEdit1->Bytes() == std::string_view(now.constData(), now.size());
    }
    std::printf("windows=%d check_ms=%.3f check_max_ms=%.3f changed_ms=%.3f stat_floor_ms=%.3f idle_floor_ms=%.3f "
                "reloaded_ok=%d\n",
                kWindows, median(quiet), *std::max_element(quiet.begin(), quiet.end()), median(changed),
                median(stats), median(idle), reloaded ? 1 : 0);
    return 0;
}
