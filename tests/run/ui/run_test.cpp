// The Browser and Interpreter commands from the main window, with a stand-in
// program that records what reached it.
#include "build/ui/Compopt.h"
#include "app/ui/Main.h"
#include "uitest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

class RunTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    // Declared after prompts, which it is built with, so that it is destroyed first.
    std::unique_ptr<TMainForm> form;
    QString record;

    QStringList recorded()
    {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList parts = QString::fromUtf8(f.readAll()).split(QChar(0));
        // Each part ends in a zero byte, so the split leaves an empty string at the end: two parts
        // give three pieces.
        parts.removeLast();
        return parts;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
        QFile(dir->filePath("TOLVANE.INI")).open(QIODevice::WriteOnly);
        record = dir->filePath("record");
        qputenv("RUN_RECORD_FILE", record.toUtf8());
        prompts = std::make_unique<ScriptedPrompts>();
        form = std::make_unique<TMainForm>(*prompts, QStringList{"kestova"});
        form->findChild<TCompileOptForm *>()->BrowserPath->setText(KESTOVA_STANDINS_DIR "/run_record");
    }
    void cleanup()
    {
        // The window goes before the directory that holds its settings and the files it has open.
        form.reset();
        dir.reset();
    }

    void browserGetsTheCaptionAsData()
    {
        QDir(dir->path()).mkdir("my dir");
        // Had a shell read this name, $(touch x) would have made a file x in the working
        // directory, which is looked for below.
        const QString name = dir->filePath("my dir/$(touch x); -rf 'a'.html");
        form->OpenEditor(name, false);
        const QString before = QDir::currentPath();
        item(*form, "BrowserItem")->trigger();
        QTRY_VERIFY(QFile::exists(record));
        // The canonical path is expected because the temporary directory may itself be reached
        // through a symbolic link.
        QCOMPARE(recorded(), (QStringList{QDir(dir->filePath("my dir")).canonicalPath(), name}));
        QCOMPARE(QDir::currentPath(), before);
        QVERIFY(!QFile::exists(dir->filePath("my dir/x")));
        QVERIFY(prompts->errors.isEmpty());
    }

    void interpreterNeedsASavedDocument()
    {
        // With a working interpreter set, the error can only come from the document, which has no
        // file yet.
        form->findChild<TCompileOptForm *>()->Interpreter->setText(KESTOVA_STANDINS_DIR "/run_record");
        item(*form, "FileNewItem")->trigger();
        const QString before = QDir::currentPath();
        button(*form, "InterpreterBtn")->click();
        QCOMPARE(prompts->errors, QStringList{"File not found."});
        QCOMPARE(QDir::currentPath(), before);
        QVERIFY(!QFile::exists(record));
    }

    // F5 on a page shows it in the browser; Compile, or F5 on anything but
    // a Java source, says what it compiles and starts no compiler.
    void pagesAreShownAndOnlyJavaSourcesCompiled()
    {
        const QString page = dir->filePath("page.html");
        writeAll(page, "<p>hi</p>\n");
        form->OpenEditor(page, true);
        item(*form, "RunInOutputWindowItem")->trigger();
        QTRY_VERIFY(QFile::exists(record));
        QCOMPARE(recorded(), (QStringList{QDir(dir->path()).canonicalPath(), page}));
        QVERIFY(prompts->messages.isEmpty());

        const QString notes = dir->filePath("notes.txt");
        writeAll(notes, "x\n");
        form->OpenEditor(notes, true);
        item(*form, "RunInOutputWindowItem")->trigger();
        form->OpenEditor(page, true);
        item(*form, "CompileItem")->trigger();
        item(*form, "FileNewItem")->trigger();
        button(*form, "CompileBtn")->click();
        // One message each for F5 on notes.txt, Compile on the page and the Compile button on the
        // new document.
        QCOMPARE(prompts->messages, QStringList(3, QStringLiteral("Only Java sources can be compiled.")));
        // The page counts twice, as opening it again gives it a second window: page, notes, page,
        // new document.
        QCOMPARE(form->Documents().size(), 4); // the four editors, no output window
        QVERIFY(prompts->errors.isEmpty());
    }

    // With no window the commands stay silent, unlike an unsaved document, which brings up an
    // error.
    void nothingWithoutAnEditorWindow()
    {
        item(*form, "BrowserItem")->trigger();
        item(*form, "InterpreterItem")->trigger();
        QVERIFY(prompts->errors.isEmpty());
        QVERIFY(!QFile::exists(record));
    }
};

QTEST_MAIN(RunTest)
#include "run_test.moc"
