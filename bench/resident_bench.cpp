// The resident compiler: compiles of one source through the program, one
// after the other, each from Compile to the verdict; the helper's resident
// memory after the first compile it ran and after the last.
//   bench_resident COMPILER_DIR SOURCE COUNT
// prints per compile "compile n=N ms=M helper=0|1" (whether the helper ran
// it), then "helper_rss_kb first=A last=B". The first compile is asked for
// at once, as the file opens; the helper is then waited for, so that the
// second is its first.
//   bench_resident --idle MS
// starts the program with no file, runs it MS ms and prints whether the
// helper ever started ("helper_started=0|1").
#include "app/ui/Main.h"
#include "benchprompts.h"
#include "benchutil.h"
#include "build/ui/Compopt.h"
#include "build/ui/compunit.h"
#include "compiler/ui/CompilerHelper.h"
#include "editor/ui/Childwin.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

long rssKb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    auto *helper = form.findChild<TCompilerHelper *>();
    if (argc == 3 && QByteArray(argv[1]) == "--idle") {
        bool started = false;
        QObject::connect(helper, &TCompilerHelper::StateChanged, [&] { started = true; });
        form.show();
        QTest::qWait(QByteArray(argv[2]).toInt());
        std::printf("helper_started=%d state_not_started=%d\n", started,
                    helper->CurrentState() == TCompilerHelper::State::NotStarted);
        return 0;
    }
    if (argc != 4)
        return 2;
    form.findChild<TCompileOptForm *>()->JavaPath->setText(QString::fromLocal8Bit(argv[1]));
    form.OpenEditor(QString::fromLocal8Bit(argv[2]), true);
    TMDIChild *editor = form.ActiveEditor();
    const int count = QByteArray(argv[3]).toInt();
    long firstRss = -1, lastRss = -1;
    for (int n = 1; n <= count; ++n) {
        if (n == 2 && !QTest::qWaitFor([&] { return helper->CurrentState() == TCompilerHelper::State::Ready; }, 60000))
            return 1;
        prompts.messages.clear();
        const bool inHelper = helper->CurrentState() == TCompilerHelper::State::Ready;
        const auto start = std::chrono::steady_clock::now();
        form.findChild<QAction *>(QStringLiteral("CompileItem"))->trigger();
        // The verdict's message ends the measurement.
        double ms = 0;
        prompts.onMessage = [&] { ms = benchElapsedMs(start); };
        if (!QTest::qWaitFor([&] { return !prompts.messages.isEmpty() && !editor->Latest<TCompOutForm>(); }, 60000))
            return 1;
        prompts.onMessage = nullptr;
        std::printf("compile n=%d ms=%.1f helper=%d\n", n, ms, inHelper);
        if (inHelper) {
            lastRss = rssKb(helper->Pid());
            if (firstRss < 0)
                firstRss = lastRss;
        }
    }
    std::printf("helper_rss_kb first=%ld last=%ld\n", firstRss, lastRss);
    return 0;
}
