// The floor for opening a big file: the least a Qt program can do to show
// it, reading it whole and handing it to a bare editor in one SCI_SETTEXT.
#include "benchutil.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QFile>
#include <QTimer>

int main(int argc, char *argv[])
{
    const auto start = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    QsciScintilla editor;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    {
        const QByteArray bytes = file.readAll();
        editor.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, bytes.constData());
    }
    editor.resize(533, 297);
    editor.show();
    QTimer::singleShot(0, [&] {
        editor.repaint();
        std::fprintf(stderr, "floor open_ms=%.1f peak_kb=%ld\n", benchElapsedMs(start), benchPeakRssKb());
        QApplication::quit();
    });
    return QApplication::exec();
}
