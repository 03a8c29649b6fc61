// The Compile command end to end, with the real javac.
#include "editor/ui/Childwin.h"
#include "build/ui/Compopt.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "build/ui/compunit.h"
#include "editor/ui/EditorOptions.h"
#include "diagnostics/ui/DiagnosticList.h"
#include "diagnostics/ui/EditorMarks.h"
#include "uitest.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

class CompileTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolder> dir;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<TMainForm> form;

private slots:
    void init()
    {
        dir = std::make_unique<TestFolder>();
        prompts = std::make_unique<ScriptedPrompts>();
        form = std::make_unique<TMainForm>(*prompts, QStringList{"kestova"});
        form->show();
    }
    void cleanup()
    {
        form.reset();
        dir.reset();
    }

    // Sets the Editor Options' box for saving before compiling, as a user does.
    void setSaveBeforeCompile(bool on)
    {
        prompts->modals.push_back([on](QDialog &d) {
            auto *box = qobject_cast<TEditorOptionsForm *>(&d)->SaveBeforeCompileBox;
            if (box->accessibleName() != QStringLiteral("Save all files before compiling") || !box->isChecked())
                return false; // named otherwise, or off by default: nothing set
            box->setChecked(on);
            return true;
        });
        item(*form, "EditorOptionsItem")->trigger();
        QVERIFY(readAll(dir->filePath("TOLVANE.INI")).contains(on ? "\nSaveBeforeCompile=1\n" : "\nSaveBeforeCompile=0\n"));
    }

    void nothingToCompileWithoutWindows()
    {
        // No window: the command is off, so neither the item nor the button reaches it.
        QVERIFY(!item(*form, "CompileItem")->isEnabled());
        item(*form, "CompileItem")->trigger();
        button(*form, "CompileBtn")->click();
        QVERIFY(prompts->messages.isEmpty());
        QVERIFY(form->Documents().isEmpty());
    }

    void helloCompilesIntoADirectoryWithABlank()
    {
        QDir(dir->path()).mkpath("my classes");
        const QString source = dir->write("src dir/Hello.java",
                                          "public class Hello { public static void main(String[] a) {} }\n");
        form->findChild<TCompileOptForm *>()->DirectoryPath->setText(dir->filePath("my classes"));
        auto *g = form->findChild<TCompileOptForm *>()->findChild<QCheckBox *>("CheckBox1");
        g->setChecked(true);
        g->setText("&g"); // as a desktop adding accelerator marks leaves it: javac still gets -g
        form->OpenEditor(source, true);
        button(*form, "CompileBtn")->click();
        const QString quoted = "\"" + source + "\"";
        QTRY_VERIFY_WITH_TIMEOUT(prompts->messages.contains(quoted + " done compiling."), 60000);
        QVERIFY(QFile::exists(dir->filePath("my classes/Hello.class")));
        QTRY_COMPARE(form->Documents().size(), 1); // the output window closed itself
        QVERIFY(!form->ActiveEditor()->Latest<TCompOutForm>());
    }

    void neighboursAreFoundWhereverTheProgramStarted()
    {
        // The test runs elsewhere; the compile must run in the sources' folder.
        dir->write("app/B.java", "class B { static int two() { return 2; } }\n");
        const QString use = dir->write("app/Use.java", "class Use { int x = B.two(); }\n");
        const QString here = QDir::currentPath();
        QVERIFY(here != dir->filePath("app"));
        form->OpenEditor(use, true);
        item(*form, "CompileItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), 60000);
        QCOMPARE(prompts->messages, QStringList{use + " done compiling."});
        QVERIFY(QFile::exists(dir->filePath("app/Use.class")));
        QCOMPARE(QDir::currentPath(), here); // the program's own never moves
    }

    // Main uses classes of its program that were never compiled: javac
    // finds their sources from the root, also with a class path that does
    // not hold it, and writes every class file beside its source; the
    // command line shown says where it ran and with what.
    void aPackageFindsItsProgramFromTheRoot()
    {
        form->findChild<TCompileOptForm *>()->ClassPath->setText(dir->filePath("lib"));
        dir->write("p/shop/Cart.java", "package shop;\npublic class Cart { util.Money price; }\n");
        dir->write("p/util/Money.java", "package util;\npublic class Money {}\n");
        const QString main = dir->write("p/shop/Main.java", "/* the shop */\npackage shop;\nclass Main { Cart c; }\n");
        const QString root = dir->filePath("p");
        form->OpenEditor(main, true);
        item(*form, "CompileItem")->trigger();
        TCompOutForm *output = form->ActiveEditor() ? nullptr : qobject_cast<TCompOutForm *>(form->ActiveDocument());
        QVERIFY(output);
        QCOMPARE(output->Caption(), "Compiling " + main + " ...");
        QCOMPARE(output->CommandPanel->text(),
                 "cd " + root + " && javac -classpath " + dir->filePath("lib") + " -encoding UTF-8 " + main +
                     " -sourcepath " + root);
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), 60000);
        QCOMPARE(prompts->messages, QStringList{main + " done compiling."});
        for (const char *made : {"p/shop/Main.class", "p/shop/Cart.class", "p/util/Money.class"})
            QVERIFY2(QFile::exists(dir->filePath(made)), made);
    }

    // A package line its folders do not match, typed and not saved: the
    // window says so above what javac printed (nothing here), and stays.
    void aPackageThatDoesNotMatchItsFoldersIsTold()
    {
        setSaveBeforeCompile(false);
        const QString odd = dir->write("x/Odd.java", "class Odd {}\n");
        form->OpenEditor(odd, true);
        TMDIChild *editor = form->ActiveEditor();
        editor->RichEdit1->ReplaceRange(0, 0, "package a.b;\n");
        prompts->answers = {Prompts::Answer::No};
        item(*form, "CompileItem")->trigger();
        TCompOutForm *output = editor->Latest<TCompOutForm>();
        QVERIFY(output);
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), 60000);
        // javac printed nothing: its verdict, with the window kept for the line.
        QCOMPARE(prompts->messages, QStringList{odd + " done compiling."});
        QTRY_COMPARE(output->windowTitle(), odd + " done compiling.");
        QCOMPARE(QByteArray(output->RichEdit1->Bytes().data(), qsizetype(output->RichEdit1->Bytes().size())),
                 (odd + ": its package a.b does not match the folders it is in, so its own folder " +
                  dir->filePath("x") + " is taken as the source root.\n")
                     .toUtf8());
        QVERIFY(output->CommandPanel->text().endsWith(" -sourcepath " + dir->filePath("x")));
        QVERIFY(QFile::exists(dir->filePath("x/Odd.class")));
    }

    // On, as it is by default: every changed window of the program is saved
    // without a question, so javac reads what the user sees; a file outside
    // the root and a new document (even one whose name would fall under the
    // root) stay as they are.
    void changedFilesOfTheProgramAreSavedFirst()
    {
        const QString cart = dir->write("p/shop/Cart.java", "package shop;\npublic class Cart {}\n");
        const QString main = dir->write("p/shop/Main.java", "package shop;\nclass Main { int n = new Cart().count(); }\n");
        const QString other = dir->write("q/Other.java", "class Other {}\n");
        const QString page = dir->write("p/shop/index.html", "<p>old</p>\n");
        const QString here = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir->filePath("p")));
        const auto back = qScopeGuard([&] { QDir::setCurrent(here); });
        form->OpenEditor(other, true);
        TMDIChild *otherEditor = form->ActiveEditor();
        otherEditor->RichEdit1->ReplaceRange(0, 0, "final ");
        item(*form, "FileNewItem")->trigger();
        TMDIChild *fresh = form->ActiveEditor();
        fresh->RichEdit1->ReplaceRange(0, 0, "class Fresh {}\n");
        form->OpenEditor(page, true);
        TMDIChild *pageEditor = form->ActiveEditor();
        pageEditor->RichEdit1->ReplaceRange(0, 0, "DRAFT ");
        form->OpenEditor(cart, true);
        TMDIChild *cartEditor = form->ActiveEditor();
        const std::string counted = "package shop;\npublic class Cart { int count() { return 1; } }\n";
        cartEditor->RichEdit1->ReplaceRange(0, cartEditor->RichEdit1->Length(), counted);
        form->OpenEditor(main, true);
        TMDIChild *mainEditor = form->ActiveEditor();
        mainEditor->RichEdit1->ReplaceRange(0, 0, "// sold\n");

        item(*form, "CompileItem")->trigger();
        QVERIFY(prompts->questions.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), 60000);
        QCOMPARE(prompts->messages, QStringList{main + " done compiling."});
        QCOMPARE(readAll(cart), QByteArray::fromStdString(counted));
        QVERIFY(readAll(main).startsWith("// sold\npackage shop;"));
        QVERIFY(!cartEditor->RichEdit1->Modified() && !mainEditor->RichEdit1->Modified());
        QCOMPARE(readAll(other), QByteArray("class Other {}\n"));
        QVERIFY(otherEditor->RichEdit1->Modified());
        QVERIFY(fresh->RichEdit1->Modified());
        QVERIFY(!QFile::exists(dir->filePath("p/" + fresh->Caption())));
        // Beside the program's sources, but nothing javac reads.
        QCOMPARE(readAll(page), QByteArray("<p>old</p>\n"));
        QVERIFY(pageEditor->RichEdit1->Modified());
    }

    // A save that fails stops the compile with the save's own message; the
    // file on disk stays whole, its window changed.
    void aSaveThatFailsStopsTheCompile()
    {
        const QString cart = dir->write("p/Cart.java", "public class Cart {}\n");
        const QString main = dir->write("p/Main.java", "class Main { Cart c; }\n");
        form->OpenEditor(cart, true);
        TMDIChild *cartEditor = form->ActiveEditor();
        cartEditor->RichEdit1->ReplaceRange(0, 0, "//" + std::string(64 * 1024, 'x') + "\n");
        form->OpenEditor(main, true);
        TMDIChild *mainEditor = form->ActiveEditor();
        mainEditor->RichEdit1->ReplaceRange(0, 0, "// ok\n");
        const int readers = RunningReaders;
        // The long file's write fails part way.
        withFileSizeLimit(4096, [&] { item(*form, "CompileItem")->trigger(); });

        QCOMPARE(prompts->errors, QStringList{"Cannot create file " + cart + "."});
        QVERIFY(prompts->messages.isEmpty() && prompts->questions.isEmpty());
        QVERIFY(!mainEditor->Latest<TCompOutForm>());
        QCOMPARE(RunningReaders, readers);
        QCOMPARE(readAll(cart), QByteArray("public class Cart {}\n"));
        QVERIFY(cartEditor->RichEdit1->Modified());
        QVERIFY(!QFile::exists(dir->filePath("p/Main.class")));
    }

    // Compile All: one javac call over every Java file under the active
    // file's root, named from there, hidden folders left out; the one output
    // window counts and marks the errors of both files, and Next Error walks
    // them in javac's order.
    void compileAllMarksAndWalksEveryFile()
    {
        QAction *all = item(*form, "CompileAllItem");
        QCOMPARE(all->text(), QStringLiteral("Compile All"));
        QCOMPARE(all->statusTip(), QStringLiteral("Compile every Java file of the program"));
        QCOMPARE(all->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F9));
        QStringList java;
        for (QAction *a : menu(*form, "Java1")->actions())
            java << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(java, (QStringList{"Compile", "Java Options", "-", "Next Error", "Previous Error", "-", "Compile All"}));
        QVERIFY(!all->isEnabled()); // no window yet

        const QString main = dir->write("p q/shop/Main.java", "package shop;\n"
                                                               "public class Main {\n"
                                                               "    int n = \"x\".lenght();\n"
                                                               "}\n");
        const QString tax = dir->write("p q/util/Tax.java", "package util;\n"
                                                             "public class Tax { int rate = true; }\n");
        dir->write("p q/util/Fine.java", "package util;\npublic class Fine {}\n");
        dir->write("p q/.old/Broken.java", "class Broken { int x = ; }\n");
        const QString root = dir->filePath("p q");
        form->OpenEditor(tax, true);
        TMDIChild *taxEditor = form->ActiveEditor();
        form->OpenEditor(main, true);
        TMDIChild *mainEditor = form->ActiveEditor();
        QVERIFY(all->isEnabled());
        all->trigger();
        TCompOutForm *output = mainEditor->Latest<TCompOutForm>();
        QVERIFY(output);
        QCOMPARE(output->Caption(), "Compiling \"" + root + "\" ...");
        QCOMPARE(output->CommandPanel->text(), "cd '" + root +
                                                   "' && javac -encoding UTF-8 shop/Main.java util/Fine.java "
                                                   "util/Tax.java -sourcepath '" + root + "'");
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), 60000);
        QCOMPARE(prompts->messages, QStringList{"\"" + root + "\" done compiling.\n\nPossible errors!"});
        QCOMPARE(output->Caption(), "\"" + root + "\" done compiling.Possible errors!");
        QCOMPARE(output->PanelText(1), QStringLiteral("2 errors"));
        QTRY_COMPARE(TEditorMarks::Of(mainEditor->RichEdit1)->Count(), 1);
        QCOMPARE(TEditorMarks::Of(taxEditor->RichEdit1)->Count(), 1);

        const auto place = [&] {
            TMDIChild *at = form->ActiveEditor();
            const auto [line, column] = at ? at->RichEdit1->CaretLineColumn() : std::pair<long long, long long>{};
            return QStringLiteral("%1:%2:%3").arg(at ? QFileInfo(at->Caption()).fileName() : "-").arg(line).arg(column);
        };
        QAction *next = item(*form, "NextErrorItem");
        form->findChild<QMdiArea *>()->setActiveSubWindow(mainEditor);
        next->trigger();
        QCOMPARE(place(), QStringLiteral("Main.java:3:16"));
        next->trigger();
        QCOMPARE(place(), QStringLiteral("Tax.java:2:31"));
        QCOMPARE(form->ActiveEditor(), taxEditor);
        next->trigger();
        QCOMPARE(prompts->beeps, 1); // past the last
        item(*form, "PreviousErrorItem")->trigger();
        QCOMPARE(place(), QStringLiteral("Main.java:3:16"));

        // From the output window, as Compile: nothing to compile.
        form->findChild<QMdiArea *>()->setActiveSubWindow(output);
        all->trigger();
        QCOMPARE(prompts->messages.last(), QStringLiteral("Nothing to compile!"));
        QCOMPARE(mainEditor->Latest<TCompOutForm>(), output);
    }

    // More names than a command line holds well: javac reads them from a
    // private list file, which is gone once the compile has ended.
    void compileAllOfManyFilesReadsThemFromAList()
    {
        QDir(dir->path()).mkpath("tmp");
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", dir->filePath("tmp").toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("TMPDIR", tmp); });
        const QString folder = "prog/" + QString(100, 'f') + " \"#\\";
        for (int i = 0; i < 700; ++i)
            dir->write(QStringLiteral("%1/C%2.java").arg(folder).arg(i), QStringLiteral("class C%1 {}\n").arg(i).toUtf8());
        form->OpenEditor(dir->write("prog/Main.java", "class Main {}\n"), true);
        item(*form, "CompileAllItem")->trigger();
        TCompOutForm *output = form->ActiveEditor() ? nullptr : qobject_cast<TCompOutForm *>(form->ActiveDocument());
        QVERIFY(output);
        const QStringList lists = QDir(dir->filePath("tmp")).entryList(QDir::Files);
        QCOMPARE(lists.size(), 1);
        QVERIFY2(output->CommandPanel->text().contains(" @" + dir->filePath("tmp/" + lists.at(0)) + " -sourcepath "),
                 qPrintable(output->CommandPanel->text()));
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), 60000);
        QCOMPARE(prompts->messages, QStringList{dir->filePath("prog") + " done compiling."});
        QVERIFY(QFile::exists(dir->filePath(folder + "/C0.class")));
        QVERIFY(QFile::exists(dir->filePath(folder + "/C699.class")));
        QTRY_COMPARE(QDir(dir->filePath("tmp")).entryList(QDir::Files), QStringList());
    }

    // With saving before compiling off, Compile asks about the file's changes.
    void errorsStayInTheWindow()
    {
        setSaveBeforeCompile(false);
        const QString source = dir->write("Broken.java", "public class Broken { int x = ; }\n");
        form->OpenEditor(source, true);
        form->ActiveEditor()->RichEdit1->ReplaceRange(0, 0, " ");
        prompts->answers = {Prompts::Answer::No};
        item(*form, "CompileItem")->trigger();
        QCOMPARE(prompts->questions,
                 QStringList{source + " has been modified.  Save changes before compiling?"});
        TMDIChild *editor = qobject_cast<TMDIChild *>(form->Documents().at(1));
        QVERIFY(editor && editor->Latest<TCompOutForm>());
        TCompOutForm *output = editor->Latest<TCompOutForm>();
        QCOMPARE(output->Caption(), "Compiling " + source + " ...");
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), 60000);
        QCOMPARE(prompts->messages.at(0), source + " done compiling.\n\nPossible errors!");
        QCOMPARE(output->Caption(), source + " done compiling.Possible errors!");
        QVERIFY(std::string(output->RichEdit1->Bytes()).find("Broken.java:1: error:") != std::string::npos);
        QVERIFY(editor->RichEdit1->Modified()); // No keeps the changes unsaved

        // Compile while the output window is active.
        form->findChild<QMdiArea *>()->setActiveSubWindow(output);
        item(*form, "CompileItem")->trigger();
        QCOMPARE(prompts->messages.last(), QStringLiteral("Nothing to compile!"));

        // Cancel at the question: nothing happens, the old output window stays.
        form->findChild<QMdiArea *>()->setActiveSubWindow(editor);
        prompts->answers = {Prompts::Answer::Cancel};
        item(*form, "CompileItem")->trigger();
        QCOMPARE(editor->Latest<TCompOutForm>(), output);
    }

    // Two compiles of one editor overlap: while the first still runs, the
    // editor stays, and so does the program.
    void exitWaitsForEveryCompileOfAnEditor()
    {
        QDir(dir->path()).mkpath("jdk");
        QVERIFY(QFile::link(KESTOVA_STANDIN_COMPILER, dir->filePath("jdk/javac")));
        form->findChild<TCompileOptForm *>()->JavaPath->setText(dir->filePath("jdk"));
        const QString source = dir->write("Slow.java", "record " + dir->filePath("started").toUtf8() + "\nwaitfor " +
                                                           dir->filePath("go").toUtf8() + "\nout late\n");
        form->OpenEditor(source, true);
        TMDIChild *editor = form->ActiveEditor();
        item(*form, "CompileItem")->trigger();
        QTRY_VERIFY(QFile::exists(dir->filePath("started")));
        // The second compile finds a file of its own that prints nothing.
        QVERIFY(QFile::remove(source));
        dir->write("Slow.java", "");
        form->findChild<QMdiArea *>()->setActiveSubWindow(editor);
        item(*form, "CompileItem")->trigger();
        QTRY_COMPARE(prompts->messages, QStringList{source + " done compiling."});

        QVERIFY(!editor->close());
        item(*form, "FileExitItem")->trigger();
        QTest::qWait(0);
        QVERIFY(form->isVisible());
        QCOMPARE(form->ActiveEditor() ? 1 : 0, 1);

        dir->write("go", "");
        QTRY_COMPARE(prompts->messages.size(), 2);
        QCOMPARE(prompts->messages.at(1), source + " done compiling.\n\nPossible errors!");
        item(*form, "FileExitItem")->trigger();
        QTRY_VERIFY(!form->isVisible());
    }

    void missingCompiler()
    {
        form->findChild<TCompileOptForm *>()->JavaPath->setText(dir->filePath("no jdk"));
        form->OpenEditor(dir->write("A.java", "class A {}"), true);
        const int readers = RunningReaders;
        item(*form, "CompileItem")->trigger();
        QCOMPARE(prompts->errors, QStringList{"CreateProcess failed."});
        QCOMPARE(form->Documents().size(), 1);
        QCOMPARE(RunningReaders, readers);
        QVERIFY(!form->ActiveEditor()->Latest<TCompOutForm>());
    }

    void sourceReadInTheEncodingItIsShownIn_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("shownAsUtf8");
        const QByteArray utf8 = "class Enc { String s = \"\xc3\xa9\"; }\n";
        const QByteArray latin1 = "class Enc { String s = \"\xe9\"; }\n";
        // Left to itself, javac 17 reads the locale's encoding and fails on
        // all but the UTF-8 source under the UTF-8 locale.
        QTest::newRow("UTF-8 under C") << QByteArray("C") << utf8 << true;
        QTest::newRow("Latin-1 under C") << QByteArray("C") << latin1 << false;
        QTest::newRow("UTF-8 under C.UTF-8") << QByteArray("C.UTF-8") << utf8 << true;
        QTest::newRow("Latin-1 under C.UTF-8") << QByteArray("C.UTF-8") << latin1 << false;
    }
    void sourceReadInTheEncodingItIsShownIn()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, text);
        QFETCH(bool, shownAsUtf8);
        const QByteArray lang = qgetenv("LANG"), all = qgetenv("LC_ALL");
        qputenv("LANG", locale);
        qputenv("LC_ALL", locale);
        const auto restore = qScopeGuard([&] {
            qputenv("LANG", lang);
            qputenv("LC_ALL", all);
        });
        form->OpenEditor(dir->write("Enc.java", text), true);
        QCOMPARE(form->ActiveEditor()->RichEdit1->IsUtf8(), shownAsUtf8);
        item(*form, "CompileItem")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!prompts->messages.isEmpty(), 60000);
        QCOMPARE(prompts->messages, QStringList{dir->filePath("Enc.java") + " done compiling."});
        // The string constant is U+00E9 (modified UTF-8 C3 A9 in the class
        // file), whatever the bytes of the source were.
        QVERIFY(readAll(dir->filePath("Enc.class")).contains(QByteArray("\x01\x00\x02\xc3\xa9", 5)));
    }
};

QTEST_MAIN(CompileTest)
#include "compile_test.moc"
