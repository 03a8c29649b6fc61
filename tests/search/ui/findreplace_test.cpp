// The find and replace dialogs and their steps, on real editor windows
// holding real files, with a scripted beep.
#include "editor/ui/Childwin.h"
#include "search/ui/FindReplace.h"
#include "editor/ui/RichEdit.h"
#include "uitest.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

namespace {

// Passing the size as well as the pointer keeps NUL bytes in the comparison. The result is a copy,
// so it stays valid after the editor changes.
QByteArray bytesOf(const TRichEdit &edit)
{
    const std::string_view bytes = edit.Bytes();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

// Each test opens documents through open(), sets a selection in bytes, runs FindStep or
// ReplaceStep on the window, then reads back the selection, the bytes, the modified flag and what
// the scripted prompts recorded. Qt Test calls init() before and cleanup() after each test
// function and each data row, so beep counts start from a new ScriptedPrompts. The dialog tests at
// the end use no document window and check only the dialogs' controls, signals and kept fields.
class FindReplaceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The windows are constructed with this object, so it has to outlive them; cleanup() destroys
    // the area first for that reason.
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<QMdiArea> area;
    // Numbers the files across the whole run and is not reset by init(). Two documents open in one
    // test, as doc1.txt and doc2.txt, therefore never share a path.
    int files = 0;

    // An editor window in the MDI area holding `bytes` loaded from a file,
    // so a document that is not valid UTF-8 is shown as Latin-1.
    TMDIChild *open(const QByteArray &bytes)
    {
        const QString path = dir->filePath(QStringLiteral("doc%1.txt").arg(++files));
        QFile file(path);
        // A short write counts as a failure too: a truncated document would make the byte offsets
        // in the tests meaningless.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test document");
        // Closing flushes QFile's buffer; without it the editor, which reads the file by its path,
        // could load an incomplete document.
        file.close();
        auto *window = new TMDIChild(*prompts);
        window->RichEdit1->LoadFromFile(path);
        window->SetCaption(path);
        // The area becomes the window's parent and deletes it when the area is reset, so tests
        // must not delete the returned pointer.
        area->addSubWindow(window);
        window->show();
        // The window opened last is the active one, which
        // findBringsTheWindowForwardAndShowsTheMatch() relies on.
        area->setActiveSubWindow(window);
        return window;
    }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        prompts = std::make_unique<ScriptedPrompts>();
        area = std::make_unique<QMdiArea>();
        area->resize(600, 400);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
    }
    // The order matters: clear the modified flags, destroy the windows, check that no question was
    // asked, and only then drop the prompts and the directory.
    void cleanup()
    {
        // Many tests leave an edited document behind, and a modified one is meant to raise a
        // question on closing, which would fail the check below. The cast is unchecked, so
        // whatever is put in the area has to be a TDocumentWindow.
        for (QMdiSubWindow *w : area->subWindowList())
            static_cast<TDocumentWindow *>(w)->RichEdit1->SetModified(false);
        // Destroying the windows before the check means a question raised during their teardown is
        // caught as well.
        area.reset();
        QVERIFY(prompts->questions.isEmpty());
        prompts.reset();
        dir.reset();
    }

    // In "xabcabc" the first step selects 1+3 and the second starts at that selection's end, 4,
    // and selects 4+3. The third starts at 7 and finds nothing: it does not wrap round, returns
    // false, beeps once and keeps the last match selected.
    void findNextWalksForwardAndStopsAtTheEnd()
    {
        TMDIChild *w = open("xabcabc");
        w->RichEdit1->SetSelection(0, 0);
        QVERIFY(FindStep(w, QStringLiteral("abc"), false, *prompts));
        QCOMPARE(std::pair(w->RichEdit1->SelStart(), w->RichEdit1->SelLength()), std::pair(1LL, 3LL));
        QVERIFY(FindStep(w, QStringLiteral("abc"), false, *prompts));
        QCOMPARE(std::pair(w->RichEdit1->SelStart(), w->RichEdit1->SelLength()), std::pair(4LL, 3LL));
        QCOMPARE(prompts->beeps, 0);
        QVERIFY(!FindStep(w, QStringLiteral("abc"), false, *prompts));
        QCOMPARE(std::pair(w->RichEdit1->SelStart(), w->RichEdit1->SelLength()), std::pair(4LL, 3LL));
        QCOMPARE(prompts->beeps, 1);
        // Finding moves the selection but must not count as an edit.
        QVERIFY(!w->RichEdit1->Modified());
    }

    // Caret, position and length are in bytes of the document's own encoding, not in characters.
    // The same two-letter find text, e-acute and t, is 3 bytes long in a UTF-8 row and 2 in a
    // Latin-1 row.
    void findStep_data()
    {
        QTest::addColumn<QByteArray>("text");
        // States how the document must have been recognised. The Latin-1 rows contain the byte FF,
        // which can't occur in valid UTF-8, so they can't be taken for UTF-8.
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("find");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("at"); // -1: beep, selection kept
        QTest::addColumn<int>("length");

        QTest::newRow("case ignored") << QByteArray("xx ABC aBc abc") << true << 0 << "abc" << false << 3 << 3;
        QTest::newRow("case ignored, mixed find") << QByteArray("xx abc") << true << 0 << "aBC" << false << 3 << 3;
        // The two earlier words differ in case, so the match is the third: 3 bytes of "xx " and
        // two words of 4 bytes with their spaces give 11.
        QTest::newRow("match case") << QByteArray("xx ABC aBc abc") << true << 0 << "abc" << true << 11 << 3;
        QTest::newRow("match case, none") << QByteArray("ABC aBc") << true << 0 << "abc" << true << -1 << 0;
        // Accented letters match only in their own case, in either mode.
        QTest::newRow("utf-8 accent other case") << QByteArray("\xc3\x89t\xc3\xa9") << true << 0 << "\u00e9t"
                                                 << false << -1 << 0;
        QTest::newRow("utf-8 accent same case") << QByteArray("\xc3\x89T \xc3\x89t") << true << 0 << "\u00c9t"
                                                << false << 0 << 3;
        // The first word ends in a capital T and is passed over. It takes 3 bytes and the space
        // one more, so the match starts at 4.
        QTest::newRow("utf-8 accent, match case") << QByteArray("\xc3\x89T \xc3\x89t") << true << 0 << "\u00c9t"
                                                  << true << 4 << 3;
        QTest::newRow("latin-1 accent other case") << QByteArray("\xc9t \xff") << false << 0 << "\u00e9t" << false
                                                   << -1 << 0;
        QTest::newRow("latin-1 accent same case") << QByteArray("\xc9T \xe9T \xe9t\xff") << false << 0 << "\u00e9t"
                                                  << false << 3 << 2;
        QTest::newRow("latin-1 accent, match case") << QByteArray("\xc9T \xe9T \xe9t\xff") << false << 0
                                                    << "\u00e9t" << true << 6 << 2;
        // Latin-1 has no euro sign; it must not turn into a '?' that matches.
        QTest::newRow("latin-1 cannot hold the find text") << QByteArray("a?b \xff") << false << 0 << "\u20ac"
                                                           << false << -1 << 0;
        QTest::newRow("utf-8 euro") << QByteArray("a?b \xe2\x82\xac") << true << 0 << "\u20ac" << false << 4 << 3;
        QTest::newRow("empty find text") << QByteArray("abc") << true << 0 << "" << false << -1 << 0;
        QTest::newRow("only before the caret") << QByteArray("abc xyz") << true << 4 << "abc" << false << -1 << 0;
        // The match at 0 begins before the caret at 1 and is not considered, although it reaches
        // past it; the next one starts at 3.
        QTest::newRow("starts before the caret") << QByteArray("abcabc") << true << 1 << "abc" << false << 3 << 3;
        // Both bytes of each CR LF count: "a", CR, LF, "b", CR, LF put "key" at 6. An editor that
        // normalised line ends would give 4.
        QTest::newRow("line ends count as bytes") << QByteArray("a\r\nb\r\nkey") << true << 0 << "key" << false
                                                  << 6 << 3;
        // The match lies at 100000, beyond 65535, so a position cut to 16 bits would fail here.
        QTest::newRow("past 64 KB") << QByteArray(100000, 'x') + "key" << true << 0 << "KEY" << false << 100000
                                    << 3;
    }
    void findStep()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, utf8);
        QFETCH(int, caret);
        QFETCH(QString, find);
        QFETCH(bool, matchCase);
        QFETCH(int, at);
        QFETCH(int, length);

        TMDIChild *w = open(text);
        // Checked before the search, because the expected offsets hold only for the encoding the
        // row names.
        QCOMPARE(w->RichEdit1->IsUtf8(), utf8);
        w->RichEdit1->SetSelection(caret, 0);
        QCOMPARE(FindStep(w, find, matchCase, *prompts), at >= 0);
        if (at >= 0) {
            QCOMPARE(w->RichEdit1->SelStart(), at);
            QCOMPARE(w->RichEdit1->SelLength(), length);
            QCOMPARE(prompts->beeps, 0);
        } else {
            // A failed search leaves the caret where it was, with nothing selected.
            QCOMPARE(w->RichEdit1->SelStart(), caret);
            QCOMPARE(w->RichEdit1->SelLength(), 0);
            QCOMPARE(prompts->beeps, 1);
        }
        QCOMPARE(bytesOf(*w->RichEdit1), text);
    }

    void findBringsTheWindowForwardAndShowsTheMatch()
    {
        QByteArray text;
        for (int i = 0; i < 2000; ++i)
            text += "line " + QByteArray::number(i) + "\n";
        text += "needle\n";
        TMDIChild *a = open(text);
        TMDIChild *b = open("other");
        // This and the first-visible-line check below establish the starting state; without them
        // the later checks could pass with FindStep doing nothing.
        QCOMPARE(area->activeSubWindow(), b);
        a->RichEdit1->SetSelection(0, 0);
        QCOMPARE(a->RichEdit1->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0L);

        QVERIFY(FindStep(a, QStringLiteral("needle"), true, *prompts));
        QCOMPARE(area->activeSubWindow(), a);
        QCOMPARE(a->focusWidget(), a->RichEdit1);
        const long first = a->RichEdit1->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long shown = a->RichEdit1->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        // The needle's line must lie in the half-open range of lines on screen, from first up to
        // but not including first + shown.
        QVERIFY2(first <= 2000 && 2000 < first + shown, qPrintable(QString::number(first)));
    }

    // Selections and carets are byte offsets. A caret of -1 means that nothing was replaced and
    // the original selection must still be there.
    void replaceStep_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<int>("caret"); // nothing selected after a replacement
        QTest::addColumn<int>("beeps");

        // The caret at 1 is inside the first "abc", so the search finds the one at 4. It is
        // replaced at once and the caret lands after the "Z", at 5.
        QTest::newRow("nothing selected: finds and replaces in one press")
            << QByteArray("abc abc") << 1 << 0 << "abc" << "Z" << false << false << QByteArray("abc Z") << 5 << 0;
        QTest::newRow("exact match selected: replaced without searching")
            << QByteArray("abc abc") << 0 << 3 << "abc" << "Z" << false << false << QByteArray("Z abc") << 1 << 0;
        // The selected "ABC" is not exactly the find text, so it is not replaced; the search goes
        // on from its end at 3 and replaces the match at 4.
        QTest::newRow("selection equal only ignoring case is not the match")
            << QByteArray("ABC abc") << 0 << 3 << "abc" << "Z" << false << false << QByteArray("ABC Z") << 5 << 0;
        QTest::newRow("empty find text, nothing selected: nothing at all")
            << QByteArray("abc") << 1 << 0 << "" << "Z" << false << false << QByteArray("abc") << 1 << 0;
        // The selected "b" differs from the empty find text, so a search is made. An empty text is
        // never found, hence the beep, where the row above stays silent.
        QTest::newRow("empty find text, something selected: the search beeps")
            << QByteArray("abc") << 1 << 1 << "" << "Z" << false << true << QByteArray("abc") << -1 << 1;
        // Replace All beeps once when no further match is left, so successful rows expect a beep
        // too. Searching again inside the inserted "aa" would never end.
        QTest::newRow("all: each search starts after the inserted text")
            << QByteArray("aaa") << 0 << 0 << "a" << "aa" << false << true << QByteArray("aaaaaa") << 6 << 1;
        QTest::newRow("all: matches before the caret stay")
            << QByteArray("abc abc abc") << 4 << 0 << "abc" << "Z" << false << true << QByteArray("abc Z Z") << 7
            << 1;
        QTest::newRow("all: either case, selection replaced first")
            << QByteArray("xabcABCaBc") << 1 << 3 << "abc" << "-" << false << true << QByteArray("x---") << 4 << 1;
        QTest::newRow("all: match case")
            << QByteArray("abcABCabc") << 0 << 0 << "abc" << "-" << true << true << QByteArray("-ABC-") << 5 << 1;
        QTest::newRow("all: replacement holding the find text")
            << QByteArray("ab ab") << 0 << 0 << "ab" << "<ab>" << false << true << QByteArray("<ab> <ab>") << 9
            << 1;
        QTest::newRow("all: no match leaves the text")
            << QByteArray("xyz") << 0 << 0 << "abc" << "Z" << false << true << QByteArray("xyz") << -1 << 1;
        // The capital E-acute (C9) stays although case is ignored, because only a-z and A-Z fold.
        // Each replaced letter is one byte, so the caret ends at 3.
        QTest::newRow("all: latin-1 document")
            << QByteArray("\xe9t\xe9 \xc9\xff") << 0 << 0 << "\u00e9" << "e" << false << true
            << QByteArray("ete \xc9\xff") << 3 << 1;
        QTest::newRow("all: latin-1 document cannot hold the find text")
            << QByteArray("a?b\xff") << 0 << 0 << "\u20ac" << "e" << false << true << QByteArray("a?b\xff") << -1
            << 1;
        // Each replacement takes two bytes in UTF-8, so the caret ends at 2 + 1 + 2 = 5, not at 3.
        QTest::newRow("all: utf-8 multi-byte replacement")
            << QByteArray("a-a") << 0 << 0 << "a" << "\u00e9" << false << true << QByteArray("\xc3\xa9-\xc3\xa9")
            << 5 << 1;
    }
    void replaceStep()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, matchCase);
        QFETCH(bool, all);
        QFETCH(QByteArray, result);
        QFETCH(int, caret);
        QFETCH(int, beeps);

        TMDIChild *w = open(text);
        w->RichEdit1->SetSelection(selStart, selLength);
        ReplaceStep(w, find, replacement, matchCase, all, *prompts);
        QCOMPARE(bytesOf(*w->RichEdit1), result);
        QCOMPARE(prompts->beeps, beeps);
        // This shortcut works because no row replaces a text by itself;
        // everyReplacementMarksTheDocumentModified() covers that case.
        QCOMPARE(w->RichEdit1->Modified(), result != text);
        if (caret >= 0) {
            QCOMPARE(w->RichEdit1->SelStart(), caret);
            QCOMPARE(w->RichEdit1->SelLength(), 0);
        } else {
            QCOMPARE(w->RichEdit1->SelStart(), selStart);
            QCOMPARE(w->RichEdit1->SelLength(), selLength);
        }
        QVERIFY(prompts->messages.isEmpty());
    }

    // The only "abc" lies before the selection "xy" and the search does not wrap, so a single
    // Replace beeps and leaves both text and selection alone.
    void handMadeSelectionWithNoMatchAfterItStays()
    {
        TMDIChild *w = open("abc xyz");
        w->RichEdit1->SetSelection(4, 2);
        ReplaceStep(w, QStringLiteral("abc"), QStringLiteral("Z"), false, false, *prompts);
        QCOMPARE(bytesOf(*w->RichEdit1), QByteArray("abc xyz"));
        QCOMPARE(std::pair(w->RichEdit1->SelStart(), w->RichEdit1->SelLength()), std::pair(4LL, 2LL));
        QCOMPARE(prompts->beeps, 1);
        QVERIFY(!w->RichEdit1->Modified());
    }

    void replaceAllIsOneUndoStep_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("small") << QByteArray("aaa") << QByteArray("aaaaaa");
        // Big enough that the whole document is put in anew: what lies
        // around the matches must come back unchanged.
        const QByteArray lines = QByteArray("a line\n").repeated(200'000);
        // Each of the 200,000 lines holds exactly one "a", while "top" and "end" hold none and
        // must survive untouched. The inner copy is needed because QByteArray::replace changes the
        // array in place.
        QTest::newRow("most of a big document")
            << "top\n" + lines + "end" << "top\n" + QByteArray(lines).replace("a", "aa") + "end";
    }
    void replaceAllIsOneUndoStep()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        TMDIChild *w = open(before);
        w->RichEdit1->SetSelection(0, 0);
        ReplaceStep(w, QStringLiteral("a"), QStringLiteral("aa"), false, true, *prompts);
        QCOMPARE(bytesOf(*w->RichEdit1), after);
        // The caret belongs right after the last inserted "aa". For "aaaaaa" the last one starts
        // at 4, which gives 6.
        QCOMPARE(w->RichEdit1->SelStart(), after.lastIndexOf("aa") + 2);
        QCOMPARE(prompts->beeps, 1);
        // One undo must take back the whole Replace All, and also return the document to its
        // unmodified state.
        w->RichEdit1->undo();
        QCOMPARE(bytesOf(*w->RichEdit1), before);
        QVERIFY(!w->RichEdit1->Modified());
    }

    void everyReplacementMarksTheDocumentModified()
    {
        // Replacing a text by itself leaves the bytes as they were, yet it
        // is an edit the user made and the window must ask before closing.
        TMDIChild *w = open("abab");
        for (bool all : {false, true}) {
            // The round before leaves the flag set, so it is cleared to prove that this
            // replacement sets it again.
            w->RichEdit1->SetModified(false);
            w->RichEdit1->SetSelection(0, 0);
            ReplaceStep(w, QStringLiteral("ab"), QStringLiteral("ab"), true, all, *prompts);
            QCOMPARE(bytesOf(*w->RichEdit1), QByteArray("abab"));
            QVERIFY2(w->RichEdit1->Modified(), all ? "Replace All" : "Replace");
        }
    }

    // "abc" does occur in the document, so it is the replacement that is refused: the euro sign
    // has no Latin-1 byte. Neither mode may change the text or set the modified flag.
    void replacementALatin1DocumentCannotHoldIsRefused()
    {
        TMDIChild *w = open("abc\xff");
        for (bool all : {false, true}) {
            w->RichEdit1->SetSelection(0, 0);
            ReplaceStep(w, QStringLiteral("abc"), QStringLiteral("\u20ac"), false, all, *prompts);
            QCOMPARE(bytesOf(*w->RichEdit1), QByteArray("abc\xff"));
            QVERIFY(!w->RichEdit1->Modified());
        }
        // Said as every refused text is: a beep and the status bar.
        QVERIFY(prompts->messages.isEmpty());
        // One beep for each of the two modes.
        QCOMPARE(prompts->beeps, 2);
        QCOMPARE(w->InputNote->text(), QStringLiteral("Latin-1 document: \"\u20ac\" (U+20AC) cannot be stored; nothing was changed"));
    }

    // With no window to work on, both steps return quietly: no beep, no message, and FindStep
    // reports no match.
    void noWindowDoesNothing()
    {
        QVERIFY(!FindStep(nullptr, QStringLiteral("abc"), false, *prompts));
        ReplaceStep(nullptr, QStringLiteral("abc"), QStringLiteral("x"), false, false, *prompts);
        ReplaceStep(nullptr, QStringLiteral("abc"), QStringLiteral("x"), false, true, *prompts);
        QCOMPARE(prompts->beeps, 0);
        QVERIFY(prompts->messages.isEmpty());
    }

    void dialogsAreAsDesigned()
    {
        TFindDialog find;
        TReplaceDialog replace;
        QCOMPARE(find.objectName(), QStringLiteral("FindDialog1"));
        QCOMPARE(find.windowTitle(), QStringLiteral("Find"));
        QCOMPARE(replace.objectName(), QStringLiteral("ReplaceDialog1"));
        QCOMPARE(replace.windowTitle(), QStringLiteral("Replace"));
        QVERIFY(!find.isModal() && !replace.isModal());
        for (QDialog *d : std::initializer_list<QDialog *>{&find, &replace}) {
            for (QWidget *w : d->findChildren<QWidget *>()) {
                // Only fields and buttons need both names; other child widgets, such as labels,
                // are skipped.
                if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w)) {
                    QVERIFY2(!w->objectName().isEmpty(), qPrintable(d->objectName()));
                    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
                }
            }
            for (QLineEdit *e : d->findChildren<QLineEdit *>())
                QCOMPARE(e->maxLength(), 255);
        }
        // The exact counts make this test fail when a control is added or removed; the tab order
        // lists below then need the same change.
        QCOMPARE(find.findChildren<QLineEdit *>().size(), 1);
        QCOMPARE(find.findChildren<QCheckBox *>().size(), 1);
        QCOMPARE(find.findChildren<QPushButton *>().size(), 2);
        QCOMPARE(replace.findChildren<QLineEdit *>().size(), 2);
        QCOMPARE(replace.findChildren<QCheckBox *>().size(), 1);
        QCOMPARE(replace.findChildren<QPushButton *>().size(), 4);
        QCOMPARE(replace.MatchCaseBox->accessibleName(), QStringLiteral("Match case"));
        QCOMPARE(replace.ReplaceAllBtn->accessibleName(), QStringLiteral("Replace All"));

        // Tab goes through the controls in the order they are shown.
        const auto tabOrder = [](QWidget *first, int count) {
            // The focus chain also contains widgets that take no focus, so a label placed between
            // two controls in the chain would break the comparison.
            QList<QWidget *> order{first};
            while (order.size() < count)
                order << order.last()->nextInFocusChain();
            return order;
        };
        QCOMPARE(tabOrder(find.FindTextEdit, 4),
                 (QList<QWidget *>{find.FindTextEdit, find.MatchCaseBox, find.FindNextBtn, find.CancelBtn}));
        QCOMPARE(tabOrder(replace.FindTextEdit, 7),
                 (QList<QWidget *>{replace.FindTextEdit, replace.ReplaceTextEdit, replace.MatchCaseBox,
                                   replace.FindNextBtn, replace.ReplaceBtn, replace.ReplaceAllBtn, replace.CancelBtn}));
    }

    // Replace and Replace All share one signal and differ only in its bool argument, false for the
    // first and true for the second. Find Next has a signal of its own in each dialog.
    void buttonsSignal()
    {
        TFindDialog find;
        TReplaceDialog replace;
        QSignalSpy found(&find, &TFindDialog::findNext);
        QSignalSpy replaceFound(&replace, &TReplaceDialog::findNext);
        QSignalSpy replaced(&replace, &TReplaceDialog::replace);
        find.Execute();
        find.FindNextBtn->click();
        QCOMPARE(found.size(), 1);
        replace.Execute();
        replace.FindNextBtn->click();
        replace.ReplaceBtn->click();
        replace.ReplaceAllBtn->click();
        QCOMPARE(replaceFound.size(), 1);
        QCOMPARE(replaced.size(), 2);
        QCOMPARE(replaced.at(0).at(0).toBool(), false);
        QCOMPARE(replaced.at(1).at(0).toBool(), true);
    }

    // Cancel and close() must only hide the dialogs, since the same pointers are used again
    // afterwards and the fields have to come back filled. The owner deletes both at the end.
    void dialogsKeepTheirFieldsAndCanBeOpenTogether()
    {
        QWidget owner;
        auto *find = new TFindDialog(&owner);
        auto *replace = new TReplaceDialog(&owner);
        find->Execute();
        replace->Execute();
        QVERIFY(find->isVisible() && replace->isVisible());

        QTest::keyClicks(find->FindTextEdit, QStringLiteral("needle"));
        find->MatchCaseBox->setChecked(true);
        replace->FindTextEdit->setText(QStringLiteral("old"));
        replace->ReplaceTextEdit->setText(QStringLiteral("new"));
        find->CancelBtn->click();
        QVERIFY(!find->isVisible());
        QVERIFY(replace->isVisible());
        replace->close();
        QVERIFY(!replace->isVisible());

        find->Execute();
        replace->Execute();
        QVERIFY(find->isVisible() && replace->isVisible());
        QCOMPARE(find->FindText(), QStringLiteral("needle"));
        QVERIFY(find->MatchCase());
        QCOMPARE(replace->FindText(), QStringLiteral("old"));
        QCOMPARE(replace->ReplaceText(), QStringLiteral("new"));
        // The box ticked in the find dialog must not carry over: the two dialogs keep separate
        // settings.
        QVERIFY(!replace->MatchCase());

        // Showing an open dialog again keeps it as it is.
        find->Execute();
        QCOMPARE(find->FindText(), QStringLiteral("needle"));
        QCOMPARE(owner.findChildren<TFindDialog *>().size(), 1);
    }

    void longTextsAreCut()
    {
        TReplaceDialog replace;
        // Typed key by key, as a user would, so the field's limit of 255 drops the last 45 of the
        // 300 characters.
        QTest::keyClicks(replace.FindTextEdit, QString(300, QLatin1Char('x')));
        QCOMPARE(replace.FindText().size(), 255);
    }
};

QTEST_MAIN(FindReplaceTest)
#include "findreplace_test.moc"
