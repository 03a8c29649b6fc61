// Run All in the Test Cases window, the class compiled beforehand so that
// no compile comes first.
//   bench_testcases JAVA_DIR SOURCE   time from the command to the last verdict shown
#include "app/ui/Main.h"
#include "benchframe.h"
#include "benchprompts.h"
#include "benchutil.h"
#include "testcases/ui/TestCases.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    // A run that never ends must not hold the benchmark up.
    alarm(120);

    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    benchOpenWithJdk(form, argv[1], argv[2]);

    const auto start = std::chrono::steady_clock::now();
    form.findChild<QAction *>(QStringLiteral("TestCasesItem"))->trigger();
    auto *tests = form.findChild<TTestCasesForm *>();
    // A compile first, or a refusal, would not measure the runs.
    if (!prompts.messages.isEmpty() || !tests || !tests->Running()) {
        std::fprintf(stderr, "did not start the cases: %s\n", prompts.messages.join(QLatin1Char('|')).toUtf8().constData());
        return 1;
    }
    int passed = 0;
    QObject::connect(tests, &TTestCasesForm::RunningChanged, [&] {
        if (tests->Running())
            return;
        const double ms = benchElapsedMs(start);
        for (int row = 0; row < tests->CasesTable->rowCount(); ++row)
            passed += tests->CasesTable->item(row, 1)->text() == QLatin1String("Passed");
        std::printf("run_all_ms=%.1f cases=%d passed=%d summary=\"%s\"\n", ms, tests->CasesTable->rowCount(), passed,
                    tests->SummaryLabel->text().toUtf8().constData());
        QApplication::quit();
    });
    QApplication::exec();
    return passed == tests->CasesTable->rowCount() && passed > 0 ? 0 : 1;
}
