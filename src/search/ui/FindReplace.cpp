/*
 * Builds the two modeless search dialogs and carries out their steps on a document window. The
 * dialogs do no searching: their buttons only emit findNext and replace, while FindStep and
 * ReplaceStep take the window, the texts and the case choice as arguments. Each step first encodes
 * the typed text into the document's own bytes, so matches, selections and edits all share byte
 * offsets. A single Replace leans on FindStep to select the match and then replaces the selection;
 * Replace All has one edit worked out in advance and applies it as a whole.
 */
#include "search/ui/FindReplace.h"

#include "editor/ui/DocumentText.h"
#include "editor/ui/DocumentWindow.h"
#include "base/ui/Prompts.h"
#include "search/search.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

QLineEdit *textField(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessibleName);
    // The limit counts what is typed, before Encode turns it into the document's bytes.
    edit->setMaxLength(findTextMaxLength);
    edit->setMinimumWidth(200);
    return edit;
}

QPushButton *button(QWidget *parent, const QString &text, const char *name, const QString &accessibleName)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(accessibleName);
    // Inside a dialog a push button is auto-default unless told otherwise, and would take over
    // Enter when focused. With this off, Enter stays with the one button that setDefault names.
    b->setAutoDefault(false);
    return b;
}

// Copies nothing, so the byte array must outlive the view. The size is passed along, so a zero
// byte does not end the text.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void bringToFront(TDocumentWindow &window)
{
    if (QMdiArea *area = window.mdiArea())
        area->setActiveSubWindow(&window);
    else
        window.raise();
    // Focus comes last, because activating a subwindow can itself move the focus.
    window.ShownText().Widget().setFocus();
}

} // namespace

// Creates the shared widgets but places none of them: each derived constructor adds its own fields
// and then calls layOut.
TSearchDialog::TSearchDialog(QWidget *parent, const char *name, const QString &title) : QDialog(parent)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(title);
    // Modeless, and closing only hides: the texts must outlive each showing.
    setModal(false);
    setSizeGripEnabled(false);
    FindTextEdit = textField(this, "FindTextEdit", QStringLiteral("Find what"));
    MatchCaseBox = new QCheckBox(QStringLiteral("Match &case"), this);
    MatchCaseBox->setObjectName(QStringLiteral("MatchCaseBox"));
    MatchCaseBox->setAccessibleName(QStringLiteral("Match case"));
    FindNextBtn = button(this, QStringLiteral("&Find Next"), "FindNextBtn", QStringLiteral("Find Next"));
    FindNextBtn->setDefault(true);
    CancelBtn = button(this, QStringLiteral("Cancel"), "CancelBtn", QStringLiteral("Cancel"));
    connect(FindNextBtn, &QPushButton::clicked, this, &TSearchDialog::findNext);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSearchDialog::layOut(const QList<QPair<QString, QLineEdit *>> &rows, const QList<QPushButton *> &buttons)
{
    auto *grid = new QGridLayout(this);
    QWidget *previous = nullptr;
    // Chains the tab order: the first widget is only remembered, and each later one is linked
    // behind the one before it. The order of the calls below is therefore the order in which Tab
    // moves.
    const auto follow = [&previous](QWidget *next) {
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    };
    const int count = static_cast<int>(rows.size());
    for (int row = 0; row < count; ++row) {
        QLineEdit *field = rows[row].second;
        auto *label = new QLabel(rows[row].first, this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        follow(field);
    }
    grid->addWidget(MatchCaseBox, count, 0, 1, 2);
    follow(MatchCaseBox);
    auto *column = new QVBoxLayout;
    for (QPushButton *b : buttons) {
        column->addWidget(b);
        follow(b);
    }
    column->addStretch();
    // The button column spans the text rows, the Match case row and one empty row that takes all
    // spare height. With two text rows, Match case is in row 2, the empty row is 3 and the buttons
    // span rows 0 to 3.
    grid->addLayout(column, 0, 2, count + 2, 1);
    grid->setRowStretch(count + 1, 1);
}

QString TSearchDialog::FindText() const
{
    return FindTextEdit->text();
}

bool TSearchDialog::MatchCase() const
{
    return MatchCaseBox->isChecked();
}

void TSearchDialog::Execute()
{
    show();
    raise();
    activateWindow();
}

TFindDialog::TFindDialog(QWidget *parent) : TSearchDialog(parent, "FindDialog1", QStringLiteral("Find"))
{
    layOut({{QStringLiteral("Fi&nd what"), FindTextEdit}}, {FindNextBtn, CancelBtn});
}

TReplaceDialog::TReplaceDialog(QWidget *parent) : TSearchDialog(parent, "ReplaceDialog1", QStringLiteral("Replace"))
{
    ReplaceTextEdit = textField(this, "ReplaceTextEdit", QStringLiteral("Replace with"));
    ReplaceBtn = button(this, QStringLiteral("&Replace"), "ReplaceBtn", QStringLiteral("Replace"));
    ReplaceAllBtn = button(this, QStringLiteral("Replace &All"), "ReplaceAllBtn", QStringLiteral("Replace All"));
    layOut({{QStringLiteral("Fi&nd what"), FindTextEdit}, {QStringLiteral("Re&place with"), ReplaceTextEdit}},
           {FindNextBtn, ReplaceBtn, ReplaceAllBtn, CancelBtn});
    connect(ReplaceBtn, &QPushButton::clicked, this, [this] { emit replace(false); });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] { emit replace(true); });
}

QString TReplaceDialog::ReplaceText() const
{
    return ReplaceTextEdit->text();
}

bool FindStep(TDocumentWindow *window, const QString &find, bool matchCase, Prompts &prompts)
{
    if (!window)
        return false;
    IDocumentText &text = window->ShownText();
    const std::optional<QByteArray> needle = text.Encode(find);
    // Starting at the selection's end lets repeated steps advance: a match selected at 4 with
    // length 3 makes the next search start at 7. A find text that cannot be encoded counts as not
    // found.
    const auto from = static_cast<std::size_t>(text.SelStart() + text.SelLength());
    const std::size_t at =
        needle ? kestova::findForward(text.Bytes(), from, view(*needle), matchCase) : kestova::notFound;
    if (at == kestova::notFound) {
        prompts.beep();
        return false;
    }
    // The needle's length is also the match's length with Match case off, since only single ASCII
    // letters are folded.
    text.SetSelection(static_cast<long long>(at), needle->size());
    bringToFront(*window);
    return true;
}

int ReplaceStep(TDocumentWindow *window, const QString &find, const QString &replace, bool matchCase, bool all,
                 Prompts &prompts)
{
    if (!window)
        return -1;
    IDocumentText &text = window->ShownText();
    ITextEdits *edits = text.Edits();
    // A run's output can be searched but not changed.
    if (!edits) {
        prompts.beep();
        return -1;
    }
    // Refused as typing is: the window beeps and says why.
    if (!edits->Admits(replace))
        return -1;
    const std::optional<QByteArray> replacement = text.Encode(replace);
    const std::optional<QByteArray> needle = text.Encode(find);
    const auto selStart = static_cast<std::size_t>(text.SelStart());
    const auto selLength = static_cast<std::size_t>(text.SelLength());
    const bool selectionMatches =
        needle && kestova::selectionIsMatch(text.Bytes(), selStart, selLength, view(*needle));

    if (!all) {
        // FindStep runs only when the selection is not already the match, and leaves the match it
        // finds selected. Either way the selection is what gets replaced below. When it finds
        // nothing it has already beeped.
        if (!selectionMatches && !FindStep(window, find, matchCase, prompts))
            return 0;
        // With nothing selected, replacing the selection would insert text instead of replacing a
        // match.
        if (text.SelLength() == 0)
            return 0;
        edits->ReplaceSelection(view(*replacement));
        return 1;
    }

    if (!needle) {
        // Neither the selection nor any search can match it.
        prompts.beep();
        return 0;
    }
    // Only computes; the document changes in ReplaceRange below. For the text aXbX with the caret
    // at 0, replacing X by YY gives start 1, end 4, the text YYbYY and a count of 2.
    const kestova::ReplaceAllEdit result =
        kestova::replaceAll(text.Bytes(), selStart, selLength, view(*needle), view(*replacement), matchCase);
    // If the selection was the match and the count is 1, no search succeeded and the window stays
    // where it is; a count of 2 means that a search found the second match.
    if (result.count > 0) {
        edits->ReplaceRange(static_cast<long long>(result.start), static_cast<long long>(result.end), result.text);
        // A match found by searching brings the window forward, as Find Next does.
        if (result.count > (selectionMatches ? 1U : 0U))
            bringToFront(*window);
    }
    if (result.beep)
        prompts.beep();
    return static_cast<int>(result.count);
}
