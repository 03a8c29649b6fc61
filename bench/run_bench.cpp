// Running a program through Run in Output Window, its class compiled beforehand.
//   bench_run first JAVA_DIR SOURCE   time from the command to the first line of output in the window
//   bench_run flood JAVA_DIR SOURCE   time from the command to the program's end with all its output
//                                     shown, the longest the main thread went without running a
//                                     1 ms timer meanwhile, and the main thread's CPU time
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "benchframe.h"
#include "editor/ui/RichEdit.h"
#include "benchprompts.h"
#include "benchutil.h"
#include "stallwatch.h"
#include "run/ui/RunOutForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QByteArray mode = argv[1];
    if (mode != "first" && mode != "flood")
        return 2;
    // A run that never ends must not hold the benchmark up.
    alarm(120);

    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    benchOpenWithJdk(form, argv[2], argv[3]);
    TMDIChild *editor = form.ActiveEditor();

    StallWatch stalls;
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = benchThreadCpuMs();
    stalls.start();
    form.findChild<QAction *>(QStringLiteral("RunInOutputWindowItem"))->trigger();
    // A compile first, or a refusal, would not measure a run.
    TRunOutForm *out = editor->Latest<TRunOutForm>();
    if (!prompts.messages.isEmpty() || !out) {
        std::fprintf(stderr, "did not start a run: %s\n", prompts.messages.join(QLatin1Char('|')).toUtf8().constData());
        return 1;
    }
    int result = 1;
    const auto bytes = [out] { return out->Text().bytes(); };
    if (mode == "first") {
        // The window's text sends no change signals, so the 1 ms ticker looks
        // for the line: the figure may be late by one tick.
        QObject::connect(&stalls.ticker, &QTimer::timeout, [&] {
            const auto text = bytes();
            if (result == 0 || text.find('\n') == std::string_view::npos)
                return;
            std::printf("first_line_ms=%.1f line=\"%.*s\"\n", benchElapsedMs(start),
                        static_cast<int>(text.find('\n')), text.data());
            result = 0;
            QApplication::quit();
        });
    } else {
        QObject::connect(out, &TRunOutForm::RunEnded, [&] {
            std::printf("run_ms=%.1f max_stall_ms=%lld output_bytes=%zu main_cpu_ms=%.1f caption=\"%s\"\n",
                        benchElapsedMs(start), static_cast<long long>(stalls.longestMs()), bytes().size(),
                        benchThreadCpuMs() - startCpu, out->Caption().toUtf8().constData());
            result = 0;
            QApplication::quit();
        });
    }
    // Ended without the awaited sign: say what was seen rather than wait on.
    QObject::connect(out, &TRunOutForm::RunEnded, [&] {
        QTimer::singleShot(5000, [&] {
            std::fprintf(stderr, "the run ended without its figure: %s, %zu bytes\n",
                         out->Caption().toUtf8().constData(), bytes().size());
            QApplication::exit(1);
        });
    });
    const int code = QApplication::exec();
    return code != 0 ? code : result;
}
