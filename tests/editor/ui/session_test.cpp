// What an editor window tells of its document, and what a restart brings
// back: the Modified panel, panels as wide as their text, the windows open
// at Exit and the Recent Files list.
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "frametest.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <memory>

class SessionTest : public FrameTest {
    Q_OBJECT

    void start(const QStringList &arguments = {"kestova"}) { startFrameAgain(arguments); }
    void stop()
    {
        QVERIFY(form->close());
        form.reset();
    }
    void restart(const QStringList &arguments = {"kestova"})
    {
        stop();
        start(arguments);
    }
    // A file of `lines` lines, open in an editor window with the caret on line `at`.
    TMDIChild *open(const QString &name, int lines, int at)
    {
        QByteArray text;
        for (int i = 1; i <= lines; ++i)
            text += "line " + QByteArray::number(i) + "\n";
        form->OpenEditor(dir->write(name, text), true);
        TMDIChild *editor = form->ActiveEditor();
        editor->RichEdit1->GoToPlace(at, 1);
        return editor;
    }
    QStringList captions() const
    {
        QStringList names;
        for (QMdiSubWindow *w : form->findChild<QMdiArea *>()->subWindowList(QMdiArea::CreationOrder))
            names << QFileInfo(w->windowTitle()).fileName();
        return names;
    }
    QStringList recentEntries() const
    {
        QStringList names;
        for (QAction *a : menu(*form, "RecentFilesMenu")->actions())
            names << QFileInfo(a->text()).fileName();
        return names;
    }

private slots:
    void init() { startFrame(); }
    void cleanup() { endFrame(); }

    void modifiedPanelShowsWhileChangesAreUnsaved()
    {
        TMDIChild *editor = open("A.java", 3, 1);
        auto *panel = part<QLabel>(*editor, "ModifiedPanel");
        QCOMPARE(panel->text(), QStringLiteral("Modified"));
        QCOMPARE(panel->accessibleName(), QStringLiteral("Modified"));
        QVERIFY(panel->isHidden());
        editor->RichEdit1->ReplaceRange(0, 0, "x");
        QVERIFY(!panel->isHidden());
        editor->RichEdit1->undo();
        QVERIFY(panel->isHidden()); // back where it was saved
        editor->RichEdit1->ReplaceRange(0, 0, "y");
        item(*form, "FileSaveItem")->trigger();
        QVERIFY(panel->isHidden());
        QFile::remove(editor->Caption());
        editor->DeletedOnDisk();
        QVERIFY(!panel->isHidden());
    }

    // Line 123456, column 1234 is shown whole; back on line 1 the panel
    // has the design's width again.
    void lineColumnPanelIsAsWideAsItsText()
    {
        QByteArray text(123455, '\n');
        text += QByteArray(1233, 'x') + "y\n";
        form->OpenEditor(dir->write("Big.txt", text), true);
        TMDIChild *editor = form->ActiveEditor();
        QTRY_VERIFY(!editor->RichEdit1->Loading());
        auto *panel = part<QLabel>(*editor, "Panel0");
        QCOMPARE(panel->width(), 65);
        editor->RichEdit1->GoToPlace(123456, 1234);
        QTRY_COMPARE(editor->PanelText(0), QStringLiteral("123456:1234 "));
        QVERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(editor->PanelText(0)),
                 qPrintable(QString::number(panel->width())));
        editor->RichEdit1->GoToPlace(1, 1);
        QTRY_COMPARE(editor->PanelText(0), QStringLiteral("   1:  1 "));
        QCOMPARE(panel->width(), 65);
    }

    // After the start-up file, each window comes back at its caret line;
    // a file gone since is left out and said so; never-saved windows are not kept.
    void windowsOpenAtExitComeBack()
    {
        open("A.java", 10, 3);
        open("my dir/B's.java", 10, 7);
        item(*form, "FileNewItem")->trigger();
        open("Gone.java", 2, 2);
        const QString named = dir->write("Named.java", "class Named {}\n");
        restart();
        QCOMPARE(captions(), (QStringList{"A.java", "B's.java", "Gone.java"}));
        stop();
        QVERIFY(QFile::remove(dir->filePath("Gone.java")));
        start({"kestova", named});
        QCOMPARE(captions(), (QStringList{"Named.java", "A.java", "B's.java"}));
        QCOMPARE(QFileInfo(form->ActiveDocument()->Caption()).fileName(), QStringLiteral("Named.java"));
        const auto documents = form->Documents();
        const auto lineOf = [&](const QString &name) {
            for (TDocumentWindow *d : documents)
                if (QFileInfo(d->Caption()).fileName() == name)
                    return d->RichEdit1->CaretLineColumn().first;
            return -1LL;
        };
        QCOMPARE(lineOf("A.java"), 3LL);
        QCOMPARE(lineOf("B's.java"), 7LL);
        QCOMPARE(form->statusBar()->currentMessage(),
                 "Not reopened, no longer there: " + dir->filePath("Gone.java"));
        QCOMPARE(form->lastFile(), named);

        // Turned off, nothing comes back.
        const QByteArray ini = readAll(dir->filePath("TOLVANE.INI"));
        QVERIFY2(ini.contains("\nReopenFiles=1\n") && ini.indexOf("[Session]") > ini.indexOf("[Build]"), ini);
        QString shownAs;
        prompts->modals.push_back([&](QDialog &d) {
            auto *box = part<QCheckBox>(d, "ReopenFilesBox");
            shownAs = box->isChecked() ? box->accessibleName() : QString();
            box->setChecked(false);
            return true;
        });
        item(*form, "EditorOptionsItem")->trigger();
        QCOMPARE(shownAs, QStringLiteral("Reopen files at start"));
        restart();
        QVERIFY(captions().isEmpty());
    }

    // The last ten files opened, newest first, kept over a restart; one
    // gone since opens nothing and says so.
    void recentFilesListTheLastTen()
    {
        QVERIFY(!menu(*form, "RecentFilesMenu")->isEnabled());
        QStringList expected;
        for (int i = 1; i <= 11; ++i) {
            open(QStringLiteral("F%1.java").arg(i), 1, 1);
            expected.prepend(QStringLiteral("F%1.java").arg(i));
        }
        open("F3.java", 1, 1); // again: to the top, once
        expected.removeAll("F3.java");
        expected.prepend("F3.java");
        expected.removeLast();
        QCOMPARE(recentEntries(), expected);
        for (TDocumentWindow *d : form->Documents())
            d->CloseAgreed();
        restart();
        QCOMPARE(recentEntries(), expected);
        QVERIFY(menu(*form, "RecentFilesMenu")->isEnabled());

        QVERIFY(QFile::remove(dir->filePath("F11.java")));
        menu(*form, "RecentFilesMenu")->actions().at(1)->trigger();
        QVERIFY(form->Documents().isEmpty());
        QCOMPARE(form->statusBar()->currentMessage(), "Not opened, no longer there: " + dir->filePath("F11.java"));
        menu(*form, "RecentFilesMenu")->actions().at(2)->trigger();
        QCOMPARE(captions(), QStringList{"F10.java"});
        QCOMPARE(recentEntries().front(), QStringLiteral("F10.java"));
        QVERIFY(prompts->messages.isEmpty());
    }
};

QTEST_MAIN(SessionTest)
#include "session_test.moc"
