// What the frame tells of a search: the end of the text reached, and how
// many a replacement changed; and the replace dialog taking up the find
// dialog's text.
#include "editor/ui/Childwin.h"
#include "app/ui/Main.h"
#include "editor/ui/RichEdit.h"
#include "search/ui/FindReplace.h"
#include "frametest.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <memory>

namespace {

const QString notFound = QStringLiteral("Not found after the caret: Ctrl+Home and F3 to search from the top");

QByteArray bytesOf(const TRichEdit *edit)
{
    return QByteArray(edit->Bytes().data(), qsizetype(edit->Bytes().size()));
}

} // namespace

class SearchNotesTest : public FrameTest {
    Q_OBJECT

    TMDIChild *editor = nullptr;

    TFindDialog *find() const { return form->findChild<TFindDialog *>(); }
    TReplaceDialog *replace() const { return form->findChild<TReplaceDialog *>(); }
    QString said() const { return form->statusBar()->currentMessage(); }
    std::pair<long long, long long> selection() const
    {
        return {editor->RichEdit1->SelStart(), editor->RichEdit1->SelLength()};
    }

private slots:
    void init()
    {
        startFrame();
        form->OpenEditor(dir->write("doc.txt", "xabcabc"), true);
        editor = form->ActiveEditor();
        editor->RichEdit1->SetSelection(0, 0);
    }
    void cleanup() { endFrame(); }

    // The walk stays forward without wrapping, and says how to go on.
    void endOfTheTextIsSaidWithTheWayOn()
    {
        item(*form, "SearchItem")->trigger();
        find()->FindTextEdit->setText(QStringLiteral("abc"));
        find()->FindNextBtn->click();
        find()->FindNextBtn->click();
        QCOMPARE(selection(), std::pair(4LL, 3LL));
        QCOMPARE(said(), QString());
        find()->FindNextBtn->click();
        QCOMPARE(selection(), std::pair(4LL, 3LL));
        QCOMPARE(prompts->beeps, 1);
        QCOMPARE(said(), notFound);

        // What it says works: Ctrl+Home, then F3.
        QTest::keyClick(editor->RichEdit1, Qt::Key_Home, Qt::ControlModifier);
        item(*form, "FindNextItem")->trigger();
        QCOMPARE(selection(), std::pair(1LL, 3LL));
        QCOMPARE(said(), QString());
        editor->RichEdit1->SetSelection(7, 0);
        item(*form, "FindNextItem")->trigger();
        QCOMPARE(said(), notFound);
    }

    // Replace takes the text last looked for, says how many it replaced,
    // and keeps a text of its own while nothing new was looked for.
    void replaceTakesTheFindTextAndCounts()
    {
        item(*form, "SearchItem")->trigger();
        find()->FindTextEdit->setText(QStringLiteral("abc"));
        find()->FindNextBtn->click();
        item(*form, "ReplaceItem")->trigger();
        QCOMPARE(replace()->FindText(), QStringLiteral("abc"));
        replace()->ReplaceTextEdit->setText(QStringLiteral("X"));
        replace()->ReplaceAllBtn->click();
        QCOMPARE(bytesOf(editor->RichEdit1), QByteArray("xXX"));
        QCOMPARE(said(), QStringLiteral("2 replaced"));
        replace()->ReplaceBtn->click();
        QCOMPARE(said(), notFound);

        editor->RichEdit1->ReplaceRange(0, 3, "a b a");
        editor->RichEdit1->SetSelection(0, 0);
        replace()->FindTextEdit->setText(QStringLiteral("a"));
        replace()->close();
        item(*form, "ReplaceItem")->trigger();
        QCOMPARE(replace()->FindText(), QStringLiteral("a"));
        replace()->ReplaceBtn->click();
        QCOMPARE(bytesOf(editor->RichEdit1), QByteArray("X b a"));
        QCOMPARE(said(), QStringLiteral("1 replaced"));
    }
};

QTEST_MAIN(SearchNotesTest)
#include "searchnotes_test.moc"
