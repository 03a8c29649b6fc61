// The Java options dialog and the settings file, across restarts.
#include "build/ui/Compopt.h"
#include "app/ui/Main.h"
#include "uitest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

// Drives the real main window and its options dialog with scripted answers, then compares the
// settings file, widget states and recorded messages with what is expected. Qt Test calls init()
// before each test and cleanup() after it, so a test begins with an empty configuration directory
// and a new prompt script. Answers go into the prompts before the step that asks for them, which
// is often start() itself. A restart is stop() followed by start() with the directory kept, so
// what carries over travels through the file.
class SettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    // Declared last and so destroyed first: the window is built on a reference to the prompts,
    // which have to outlive it.
    std::unique_ptr<TMainForm> form;

    QString ini() const { return dir->filePath("TOLVANE.INI"); }
    // A second start within one test needs stop() first, since the new window is constructed
    // before the assignment destroys an old one.
    void start(QStringList args = {"kestova"})
    {
        form = std::make_unique<TMainForm>(*prompts, args);
        showAndStart(*form);
    }
    // Closes the main window as the user would and forgets it.
    void stop()
    {
        // Closing is what saves the settings; destroying the window alone, as cleanup() does, is
        // no substitute for it in a test that reads the file afterwards.
        form->close();
        form.reset();
    }
    // Finds a box by its object name, so n is the number in that name and not a place on the
    // screen. An unknown number gives a null pointer.
    QCheckBox *box(int n) const { return form->findChild<TCompileOptForm *>()->findChild<QCheckBox *>(QStringLiteral("CheckBox%1").arg(n)); }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // Has to be set before start(), and is set anew for each test because the environment
        // belongs to the whole process and one test below changes it.
        qputenv("XDG_CONFIG_HOME", dir->path().toUtf8());
        prompts = std::make_unique<ScriptedPrompts>();
    }
    void cleanup()
    {
        // The window goes before the directory it keeps its settings in.
        form.reset();
        dir.reset();
    }

    void switchBoxesAreInSwitchOrder()
    {
        prompts->modals.push_back([](QDialog &) { return false; }); // a first start: Cancel
        start();
        form->findChild<TCompileOptForm *>()->show();
        QStringList captions;
        // Direct children come in the order of the parent's child list, not by position. That is
        // why "deprecation" is expected last here although it stands at the top of its column.
        for (QCheckBox *b : form->findChild<TCompileOptForm *>()->GroupBox1->findChildren<QCheckBox *>(Qt::FindDirectChildrenOnly))
            captions << b->text();
        QCOMPARE(captions, (QStringList{"g", "O", "debug", "depend", "nowarn", "verbose", "nowrite", "deprecation"}));
        // "deprecation" sits at the top of the right column, above "nowarn".
        QVERIFY(box(8)->y() < box(5)->y());
        QVERIFY(box(8)->x() > box(1)->x());
    }

    void firstStartOkWritesEveryKey()
    {
        prompts->modals.push_back([&](QDialog &d) {
            auto &opt = static_cast<TCompileOptForm &>(d);
            opt.JavaPath->setText("/usr/bin");
            opt.ClassPath->setText("/my classes");
            // box() reads form, which works inside this handler because start() has assigned the
            // window before showAndStart() runs the dialog. Box 8 is ticked before box 1, yet the
            // file must say "g deprecation": the order of the switches counts, not that of the
            // ticking.
            box(8)->setChecked(true);
            box(1)->setChecked(true);
            box(1)->setText("&g"); // an accelerator mark a desktop added: "g" is stored all the same
            opt.accept();
            // accept() can refuse and leave the dialog open, so the handler reports the actual
            // result instead of assuming success.
            return opt.result() == QDialog::Accepted;
        });
        start();
        QCOMPARE(prompts->messages, QStringList{"TOLVANE.INI not found.\n\nPlease enter Java compiler path."});
        const QByteArray text = readAll(ini());
        QVERIFY2(text.startsWith("[Setup]\nHeight="), text);
        QVERIFY(text.contains("\nFontName=MS Sans Serif\nFontSize=8\nLastFileName=\n\n[Options]\n"
                              "CompilerPath=/usr/bin\nDirectoryPath=\nClassPath=/my classes\nBrowser=\n"
                              "Interpreter=\nCompilerOptions=g deprecation\n"));
    }

    void firstStartCancelWritesAtClose()
    {
        prompts->modals.push_back([&](QDialog &d) {
            auto &opt = static_cast<TCompileOptForm &>(d);
            opt.JavaPath->setText("/typed/but/cancelled");
            box(2)->setChecked(true);
            opt.reject();
            return false;
        });
        start();
        // Cancel at a first start writes nothing by itself; the file appears when the window
        // closes.
        QCOMPARE(readAll(ini()), QByteArray("<absent>"));
        QCOMPARE(form->findChild<TCompileOptForm *>()->JavaPath->text(), QString());
        QVERIFY(box(2)->isChecked()); // ticks are never undone by an empty switch text
        stop();
        QVERIFY(readAll(ini()).contains("CompilerOptions=O\n"));
    }

    void everythingSurvivesARestart()
    {
        QFile::copy(QStringLiteral(KESTOVA_STANDINS_DIR "/../settings/ui/settings_sample.ini"), ini());
        // QFile::copy carries the permissions over, so a read-only sample would give a read-only
        // settings file.
        QFile(ini()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        start();
        QVERIFY(prompts->messages.isEmpty());
        QCOMPARE(form->findChild<TCompileOptForm *>()->JavaPath->text(), QStringLiteral("/usr/bin"));
        QCOMPARE(form->findChild<TCompileOptForm *>()->Interpreter->text(), QStringLiteral("/usr/bin/java -Xmx64m"));
        QVERIFY(box(1)->isChecked() && box(8)->isChecked() && box(2)->isChecked());
        QVERIFY(!box(3)->isChecked());
        QCOMPARE(form->editorFont().family(), QStringLiteral("Courier"));
        QCOMPARE(form->editorFont().pointSize(), 12);
        QCOMPARE(form->width(), 600);
        // 0x190 is 400.
        QCOMPARE(form->height(), 0x190);
        QTRY_COMPARE(form->x(), -5); // the frame is placed by the platform, in its own time
        QCOMPARE(form->lastFile(), QStringLiteral("/tmp/Last File.java"));
        QStringList file;
        for (QAction *a : menu(*form, "File1")->actions())
            file << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(file, (QStringList{"&New", "&Open", "&Close", "&Save", "Save &As...", "-", "/tmp/Last File.java",
                                    "-", "E&xit", "-", "Recent Files"}));

        // Java Options, OK: every key written again, other lines left alone.
        form->findChild<TCompileOptForm *>()->BrowserPath->setText("/usr/bin/firefox");
        // Queued after start(), which asks nothing when a settings file exists, and before the
        // trigger, which opens the dialog.
        prompts->modals.push_back([](QDialog &d) {
            d.accept();
            return true;
        });
        item(*form, "JavaOptions1")->trigger();
        const QByteArray text = readAll(ini());
        QVERIFY(text.contains("Browser=/usr/bin/firefox\n"));
        QVERIFY(text.contains("; kept as it is\n"));
        QVERIFY(text.contains("[Other]\nKey=value\n"));
        QVERIFY(text.contains("CompilerOptions=g O deprecation\n"));
    }

    // Values the program never shows in full, or that are no UTF-8, go back
    // to the file at Exit as they were read, the options dialog never opened.
    void valuesAreWrittenBackWholeAsRead()
    {
        // 5 + 40000 + 4 = 40009 bytes, more than the 32767 characters a QLineEdit holds by
        // default, so a value saved from the field's text would come back cut.
        const QByteArray classPath = "/lib/" + QByteArray(40000, 'c') + ".jar";
        // A lone E9 byte before a dot is not valid UTF-8, and neither are FF and FE below.
        // Decoding them to a QString and encoding again would yield other bytes.
        const QByteArray lastFile = "/tmp/caf\xE9.java";
        const QByteArray interpreter = "/opt/j\xFF\xFE/java";
        const QByteArray moreSwitches = "-Xlint:" + QByteArray(40000, 'w');
        writeAll(ini(), "[Setup]\nLastFileName=" + lastFile + "\n[Options]\nClassPath=" + classPath +
                            "\nInterpreter=" + interpreter + "\n[Build]\nMoreSwitches=" + moreSwitches + "\n");
        start();
        stop();
        const QByteArray text = readAll(ini());
        // The line breaks at both ends of the pattern make it match the whole line, so a shortened
        // or extended value fails.
        QVERIFY(text.contains("\nClassPath=" + classPath + "\n"));
        QVERIFY(text.contains("\nLastFileName=" + lastFile + "\n"));
        QVERIFY(text.contains("\nInterpreter=" + interpreter + "\n"));

        // Nor does the Editor Options' OK cut its field.
        start();
        prompts->modals.push_back([](QDialog &d) {
            d.accept();
            return true;
        });
        item(*form, "EditorOptionsItem")->trigger();
        QVERIFY(readAll(ini()).contains("\nMoreSwitches=" + moreSwitches + "\n"));
    }

    void oneSaveIsOneReplacement()
    {
        QFile::copy(QStringLiteral(KESTOVA_STANDINS_DIR "/../settings/ui/settings_sample.ini"), ini());
        QFile(ini()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        start();
        // Created after start(), so that nothing written during startup is counted. Without
        // IN_NONBLOCK the read loop below would hang once the queue is empty; with it, read()
        // returns -1 and the loop ends.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        // The directory is watched, not the file: a rename onto TOLVANE.INI is reported there by
        // name, while a watch on the file would stay with the replaced inode.
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(dir->path()).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) >= 0);
        prompts->modals.push_back([](QDialog &d) {
            d.accept();
            return true;
        });
        item(*form, "JavaOptions1")->trigger();
        int replacements = 0, writes = 0;
        alignas(inotify_event) char events[64 * 1024];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            for (char *at = events; at < events + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->mask & IN_MOVED_TO && event->len && QByteArray(event->name) == "TOLVANE.INI")
                    ++replacements;
                // No name is checked, so writing a temporary file counts too. A save in place
                // would give no replacement, and one save per key would give several writes.
                if (event->mask & IN_CLOSE_WRITE)
                    ++writes;
                // Events vary in length: the 16-byte header is followed by len bytes of padded
                // name, so a len of 16 moves on by 32.
                at += sizeof(inotify_event) + event->len;
            }
        ::close(watch);
        QCOMPARE(replacements, 1);
        QCOMPARE(writes, 1);
        QVERIFY(prompts->errors.isEmpty());
    }

    void compilerCheckRefusesOk()
    {
        // An empty file is enough to count as existing settings, so start() asks nothing and the
        // message list stays empty for the check below.
        QFile(ini()).open(QIODevice::WriteOnly);
        start();
        auto *opt = form->findChild<TCompileOptForm *>();
        opt->JavaPath->setText(dir->path() + "/");
        QDir(dir->path()).mkdir("javac"); // a directory does not count
        opt->show();
        opt->accept();
        QCOMPARE(prompts->messages, QStringList{"Error!: Unable to find Java Compiler:" + dir->path() + "/javac"});
        QVERIFY(opt->isVisible());
        opt->reject(); // Cancel closes all the same
        QVERIFY(!opt->isVisible());
        QCOMPARE(opt->JavaPath->text(), dir->path() + "/"); // and keeps what was typed
        // An empty path skips the compiler check, so OK closes the dialog.
        opt->JavaPath->clear();
        opt->show();
        opt->accept();
        QVERIFY(!opt->isVisible());
    }

    void pickersFillTheirFields()
    {
        QFile(ini()).open(QIODevice::WriteOnly);
        start();
        auto *opt = form->findChild<TCompileOptForm *>();
        opt->ClassPath->setText("/a:/b");
        prompts->directories = {QStringLiteral("/opt/classes")};
        opt->findChild<QToolButton *>("SpeedButton3")->click();
        // The picked directory replaces the whole list "/a:/b"; it is not appended.
        QCOMPARE(opt->ClassPath->text(), QStringLiteral("/opt/classes"));
        opt->findChild<QToolButton *>("SpeedButton1")->click(); // cancelled
        QCOMPARE(opt->JavaPath->text(), QString());
        opt->Interpreter->setText("/usr/bin/jav");
        prompts->files = {QStringLiteral("/usr/bin/java")};
        opt->findChild<QToolButton *>("SpeedButton5")->click();
        // The file picker opens at what the field already holds, even an incomplete name.
        QCOMPARE(prompts->openStartNames, QStringList{"/usr/bin/jav"});
        QCOMPARE(opt->Interpreter->text(), QStringLiteral("/usr/bin/java"));
    }

    void unwritableSettingsStillLetTheProgramEnd()
    {
        // The configuration "directory" is a file: every write fails.
        QFile(dir->filePath("cfg")).open(QIODevice::WriteOnly);
        // A path beneath a plain file cannot be created by any user, whereas removed write
        // permission would not stop root.
        qputenv("XDG_CONFIG_HOME", dir->filePath("cfg").toUtf8());
        prompts->modals.push_back([](QDialog &d) {
            d.reject();
            return false;
        });
        start();
        form->show();
        QVERIFY(form->close());
        // Exactly one error: the cancelled first dialog attempts no save, so the failure comes
        // from the close, which must still succeed.
        QCOMPARE(prompts->errors, QStringList{"Unable to write to TOLVANE.INI."});
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
