// Compiling through the program: time from Compile to the verdict, and the
// longest the main thread went without running a 1 ms timer meanwhile.
//   bench_compile COMPILER_DIR SOURCE     one compile, as the Compile command runs it
//   bench_compile --editor FILE           floor: a bare editor taking FILE's bytes in one call
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "benchframe.h"
#include "base/ui/Prompts.h"
#include "editor/ui/RichEdit.h"
#include "benchprompts.h"
#include "benchutil.h"
#include "build/ui/compunit.h"

#include <QApplication>
#include <functional>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

namespace {

int editorFloor(const char *file)
{
    QFile in(QString::fromLocal8Bit(file));
    if (!in.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray bytes = in.readAll();
    QsciScintilla editor;
    const auto start = std::chrono::steady_clock::now();
    editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                         bytes.constData());
    std::printf("editor_ms=%.1f bytes=%lld\n", benchElapsedMs(start), static_cast<long long>(bytes.size()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--editor")
        return editorFloor(argv[2]);
    if (argc != 3)
        return 2;

    BenchPrompts prompts;
    TMainForm form(prompts, {QStringLiteral("kestova")});
    benchOpenWithJdk(form, argv[1], argv[2]);
    TMDIChild *editor = form.ActiveEditor();

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    double longestGapAt = 0;
    QTimer ticker;
    ticker.setInterval(1);
    std::chrono::steady_clock::time_point start;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (gap > longestGap) {
            longestGap = gap;
            longestGapAt = benchElapsedMs(start);
        }
    });

    start = std::chrono::steady_clock::now();
    sinceTick.start();
    ticker.start();
    form.findChild<QAction *>(QStringLiteral("CompileItem"))->trigger();
    if (!prompts.messages.isEmpty())
        return 1; // it did not start
    // The verdict's message ends the measurement; nothing polls meanwhile.
    prompts.onMessage = [&] {
        const double ms = benchElapsedMs(start);
        const TCompOutForm *output = editor->Latest<TCompOutForm>();
        const auto bytes = output ? output->RichEdit1->Bytes().size() : 0;
        std::printf("compile_ms=%.1f max_stall_ms=%lld stall_ended_at_ms=%.0f output_bytes=%zu verdict=\"%s\"\n",
                    ms, static_cast<long long>(longestGap), longestGapAt, bytes,
                    prompts.messages.first().section(QLatin1Char('\n'), -1).toUtf8().constData());
        QApplication::quit();
    };
    return QApplication::exec();
}
