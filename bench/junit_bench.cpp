// Run Tests from the menu item to the summary shown, the test class
// compiled beforehand so that no compile comes first; and the Tests
// window showing a big report.
//   bench_junit JAVA_DIR SOURCE     time from the command to the results shown
//   bench_junit --report REPORT     time to read the report, and to fill the tree with its tests and paint it
#include "app/ui/Main.h"
#include "benchframe.h"
#include "benchprompts.h"
#include "benchutil.h"
#include "unittests/testreport.h"
#include "unittests/ui/TestsForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <unistd.h>

namespace {

int showReport(const char *file)
{
    BenchPrompts prompts;
    const auto reading = std::chrono::steady_clock::now();
    kestova::TestReport report = kestova::readReportFile(file);
    const double readMs = benchElapsedMs(reading);
    const std::size_t tests = report.tests;
    TTestsForm window(prompts, nullptr, QStringLiteral("Big"));
    window.show();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    window.ShowReport(std::move(report));
    // Until the tree has been painted with its rows.
    window.ResultsTree->viewport()->repaint();
    QApplication::processEvents();
    const double ms = benchElapsedMs(start);
    std::printf("read_ms=%.1f tree_ms=%.1f tests=%zu rows=%d summary=\"%s\"\n", readMs, ms, tests,
                window.ResultsTree->topLevelItemCount(), window.SummaryLabel->text().toUtf8().constData());
    return tests > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A run that never ends must not hold the benchmark up.
    alarm(120);
    if (argc == 3 && std::string_view(argv[1]) == "--report")
        return showReport(argv[2]);
    if (argc != 3)
        return 2;

    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    benchOpenWithJdk(form, argv[1], argv[2]);

    const auto start = std::chrono::steady_clock::now();
    form.findChild<QAction *>(QStringLiteral("RunTestsItem"))->trigger();
    auto *tests = form.findChild<TTestsForm *>();
    // A compile first, or a refusal, would not measure the run.
    if (!prompts.messages.isEmpty() || !tests || !tests->Running()) {
        std::fprintf(stderr, "did not start the tests: %s\n", prompts.messages.join(QLatin1Char('|')).toUtf8().constData());
        return 1;
    }
    QObject::connect(tests, &TTestsForm::RunEnded, [&] {
        tests->ResultsTree->viewport()->repaint();
        const double ms = benchElapsedMs(start);
        std::printf("run_tests_ms=%.1f summary=\"%s\"\n", ms, tests->SummaryLabel->text().toUtf8().constData());
        QApplication::quit();
    });
    QApplication::exec();
    return tests->ResultsTree->topLevelItemCount() > 0 ? 0 : 1;
}
