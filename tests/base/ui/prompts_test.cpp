// The real pickers: each keeps its own memory of where its last choice was made.
#include "base/ui/Prompts.h"
#include "uitest.h"
#include "base/filefilter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// What a picker showed when it opened.
struct Shown {
    QString directory;
    QString filter;
};

// Acts on the next file dialog, and tells where it started.
Shown whenShown(const std::function<void(QFileDialog &)> &act, const std::function<void()> &show)
{
    std::optional<Shown> shown;
    whileModal<QFileDialog>(
        [&](QFileDialog &dialog) {
            if (!shown)
                shown = Shown{dialog.directory().absolutePath(), dialog.selectedNameFilter()};
            act(dialog);
        },
        show);
    return shown.value_or(Shown{});
}

void choose(QFileDialog &dialog, const QString &path)
{
    // Typed in whole, as a user may: selecting it in the list would race
    // with the dialog's reading of the folder.
    dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
    static_cast<QDialog &>(dialog).accept(); // the dialog's own OK, which checks the choice
}

} // namespace

class PromptsTest : public QObject {
    Q_OBJECT

private slots:
    void eachPickerStartsFromItsOwnLastChoice()
    {
        QTemporaryDir dir;
        for (const char *sub : {"docs", "progs", "out", "picked"})
            QVERIFY(QDir(dir.path()).mkdir(sub));
        for (const char *file : {"docs/A.java", "progs/tool"})
            QVERIFY(QFile(dir.filePath(file)).open(QIODevice::WriteOnly));
        const QString here = QDir::currentPath();
        const QString documents = fileDialogFilter(kestova::openDialogFilter);
        const QString programs = fileDialogFilter("Programs|*|All files (*.*)|*.*");
        const QString allPrograms = programs.split(QStringLiteral(";;")).at(1);
        QtPrompts prompts;
        std::optional<QString> got;

        // The program picker, with its second filter chosen.
        whenShown(
            [&](QFileDialog &d) {
                d.selectNameFilter(allPrograms);
                choose(d, dir.filePath("progs/tool"));
            },
            [&] { got = prompts.openFile(Prompts::Picker::Program, programs, QString()); });
        QCOMPARE(got, std::optional<QString>(dir.filePath("progs/tool")));

        // The document picker has never been used: it does not start there.
        Shown shown = whenShown([&](QFileDialog &d) { choose(d, dir.filePath("docs/A.java")); },
                                [&] { got = prompts.openFile(Prompts::Picker::Document, documents, QString()); });
        QCOMPARE(shown.directory, here);
        QCOMPARE(shown.filter, documents.split(QStringLiteral(";;")).at(0));
        QCOMPARE(got, std::optional<QString>(dir.filePath("docs/A.java")));

        // Each goes back to its own folder and filter.
        shown = whenShown([](QFileDialog &d) { d.reject(); },
                          [&] { prompts.openFile(Prompts::Picker::Program, programs, QString()); });
        QCOMPARE(shown.directory, dir.filePath("progs"));
        QCOMPARE(shown.filter, allPrograms);
        shown = whenShown([](QFileDialog &d) { d.reject(); },
                          [&] { prompts.openFile(Prompts::Picker::Document, documents, QString()); });
        QCOMPARE(shown.directory, dir.filePath("docs"));

        // Save and the directory picker keep their own too.
        shown = whenShown([&](QFileDialog &d) { choose(d, dir.filePath("out/B.java")); },
                          [&] { got = prompts.saveFile(); });
        QCOMPARE(shown.directory, here);
        QCOMPARE(got, std::optional<QString>(dir.filePath("out/B.java")));
        shown = whenShown(
            [&](QFileDialog &d) {
                d.setDirectory(dir.filePath("picked"));
                static_cast<QDialog &>(d).accept();
            },
            [&] { got = prompts.directory(); });
        QVERIFY(shown.directory != dir.filePath("out"));
        QCOMPARE(got, std::optional<QString>(dir.filePath("picked")));
        shown = whenShown([](QFileDialog &d) { d.reject(); }, [&] { prompts.directory(); });
        QCOMPARE(shown.directory, dir.filePath("picked"));
        shown = whenShown([](QFileDialog &d) { d.reject(); }, [&] { prompts.saveFile(); });
        QCOMPARE(shown.directory, dir.filePath("out"));
    }
};

QTEST_MAIN(PromptsTest)
#include "prompts_test.moc"
