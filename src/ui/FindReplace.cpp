/*
 * Builds the find and replace dialogs and carries out searches and replacements in a document
 * window. The dialogs only hold the texts and emit signals; FindStep and ReplaceStep take the
 * window and those values as arguments. Both steps first encode the typed text as the document's
 * own bytes, because positions, lengths and matches are counted in bytes. A single replacement
 * falls back on FindStep when the selection is not already a match, while Replace All computes its
 * whole result first and writes it back as one edit.
 */
#include "FindReplace.h"

#include "DocumentWindow.h"
#include "Prompts.h"
#include "RichEdit.h"
#include "search.h"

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
    edit->setMaxLength(findTextMaxLength);
    edit->setMinimumWidth(200);
    return edit;
}

// The buddy makes the label's mnemonic work: Alt+N on "Fi&nd what" moves the focus to the field.
QLabel *labelFor(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QCheckBox *matchCaseBox(QWidget *parent)
{
    auto *box = new QCheckBox(QStringLiteral("Match &case"), parent);
    box->setObjectName(QStringLiteral("MatchCaseBox"));
    box->setAccessibleName(QStringLiteral("Match case"));
    return box;
}

QPushButton *button(QWidget *parent, const QString &text, const char *name, const QString &accessibleName)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAccessibleName(accessibleName);
    // Auto-default is off so that Enter keeps pressing Find Next, the one button made default, and
    // does not move to whichever button has the focus.
    b->setAutoDefault(false);
    return b;
}

// Modeless, and closing only hides: the texts must outlive each showing.
void prepareDialog(QDialog &dialog, const char *name, const QString &title)
{
    dialog.setObjectName(QLatin1String(name));
    dialog.setWindowTitle(title);
    dialog.setModal(false);
    dialog.setSizeGripEnabled(false);
}

void showOrRaise(QDialog &dialog)
{
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

// The bytes `text` has in the document as the editor shows it, or none when
// a Latin-1 document cannot hold one of its characters (toLatin1 would put
// a '?' in its place, which could then match a real question mark).
std::optional<QByteArray> encodeFor(const TRichEdit &edit, const QString &text)
{
    // An é becomes the two bytes C3 A9 here, but the single byte E9 in a Latin-1 document.
    if (edit.IsUtf8())
        return text.toUtf8();
    for (const QChar c : text) {
        // The halves of a surrogate pair lie above 0xFF too, so characters beyond the basic plane
        // are refused as well.
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    return text.toLatin1();
}

// Copies nothing, so the QByteArray must outlive the view.
std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void bringToFront(TDocumentWindow &window)
{
    // A window outside an MDI area has no area to activate it, so it is raised directly.
    if (QMdiArea *area = window.mdiArea())
        area->setActiveSubWindow(&window);
    else
        window.raise();
    window.RichEdit1->setFocus();
}

} // namespace

TFindDialog::TFindDialog(QWidget *parent) : QDialog(parent)
{
    prepareDialog(*this, "FindDialog1", QStringLiteral("Find"));
    FindTextEdit = textField(this, "FindTextEdit", QStringLiteral("Find what"));
    MatchCaseBox = matchCaseBox(this);
    FindNextBtn = button(this, QStringLiteral("&Find Next"), "FindNextBtn", QStringLiteral("Find Next"));
    CancelBtn = button(this, QStringLiteral("Cancel"), "CancelBtn", QStringLiteral("Cancel"));
    FindNextBtn->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(labelFor(this, QStringLiteral("Fi&nd what"), FindTextEdit), 0, 0);
    grid->addWidget(FindTextEdit, 0, 1);
    grid->addWidget(MatchCaseBox, 1, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(FindNextBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    // The buttons span all three rows; the empty last row takes the spare height, which keeps the
    // fields at the top.
    grid->addLayout(buttons, 0, 2, 3, 1);
    grid->setRowStretch(2, 1);

    connect(FindNextBtn, &QPushButton::clicked, this, &TFindDialog::findNext);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFindDialog::FindText() const
{
    return FindTextEdit->text();
}

bool TFindDialog::MatchCase() const
{
    return MatchCaseBox->isChecked();
}

void TFindDialog::Execute()
{
    showOrRaise(*this);
}

TReplaceDialog::TReplaceDialog(QWidget *parent) : QDialog(parent)
{
    prepareDialog(*this, "ReplaceDialog1", QStringLiteral("Replace"));
    FindTextEdit = textField(this, "FindTextEdit", QStringLiteral("Find what"));
    ReplaceTextEdit = textField(this, "ReplaceTextEdit", QStringLiteral("Replace with"));
    MatchCaseBox = matchCaseBox(this);
    FindNextBtn = button(this, QStringLiteral("&Find Next"), "FindNextBtn", QStringLiteral("Find Next"));
    ReplaceBtn = button(this, QStringLiteral("&Replace"), "ReplaceBtn", QStringLiteral("Replace"));
    ReplaceAllBtn = button(this, QStringLiteral("Replace &All"), "ReplaceAllBtn", QStringLiteral("Replace All"));
    CancelBtn = button(this, QStringLiteral("Cancel"), "CancelBtn", QStringLiteral("Cancel"));
    FindNextBtn->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(labelFor(this, QStringLiteral("Fi&nd what"), FindTextEdit), 0, 0);
    grid->addWidget(FindTextEdit, 0, 1);
    grid->addWidget(labelFor(this, QStringLiteral("Re&place with"), ReplaceTextEdit), 1, 0);
    grid->addWidget(ReplaceTextEdit, 1, 1);
    grid->addWidget(MatchCaseBox, 2, 0, 1, 2);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {FindNextBtn, ReplaceBtn, ReplaceAllBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);
    grid->setRowStretch(3, 1);

    connect(FindNextBtn, &QPushButton::clicked, this, &TReplaceDialog::findNext);
    // clicked carries the button's checked state, which is false for both buttons, so each lambda
    // sends its own fixed value.
    connect(ReplaceBtn, &QPushButton::clicked, this, [this] { emit replace(false); });
    connect(ReplaceAllBtn, &QPushButton::clicked, this, [this] { emit replace(true); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

QString TReplaceDialog::FindText() const
{
    return FindTextEdit->text();
}

QString TReplaceDialog::ReplaceText() const
{
    return ReplaceTextEdit->text();
}

bool TReplaceDialog::MatchCase() const
{
    return MatchCaseBox->isChecked();
}

void TReplaceDialog::Execute()
{
    showOrRaise(*this);
}

bool FindStep(TDocumentWindow *window, const QString &find, bool matchCase, Prompts &prompts)
{
    if (!window)
        return false;
    TRichEdit &edit = *window->RichEdit1;
    const std::optional<QByteArray> needle = encodeFor(edit, find);
    // Starting after the selection lets repeated steps move on: in "abab" with the first "ab"
    // selected, the search for "ab" starts at 2 and finds the second one there.
    const auto from = static_cast<std::size_t>(edit.SelStart() + edit.SelLength());
    // Text the document cannot encode cannot occur in it, so it counts as not found and gets the
    // same beep.
    const std::size_t at = needle ? kestova::findForward(edit.Bytes(), from, view(*needle), matchCase)
                                  : kestova::notFound;
    if (at == kestova::notFound) {
        prompts.beep();
        return false;
    }
    edit.SetSelection(static_cast<long long>(at), needle->size());
    bringToFront(*window);
    return true;
}

void ReplaceStep(TDocumentWindow *window, const QString &find, const QString &replace, bool matchCase, bool all,
                 Prompts &prompts)
{
    if (!window)
        return;
    TRichEdit &edit = *window->RichEdit1;
    // Encoded before any search, so a refusal leaves the selection as well as the text untouched.
    const std::optional<QByteArray> replacement = encodeFor(edit, replace);
    if (!replacement) {
        // Writing '?' in place of the characters would change the text
        // silently; better to leave it as it is and say why.
        prompts.message(QStringLiteral("The replacement text holds characters this document cannot show."));
        return;
    }
    const std::optional<QByteArray> needle = encodeFor(edit, find);
    const auto selStart = static_cast<std::size_t>(edit.SelStart());
    const auto selLength = static_cast<std::size_t>(edit.SelLength());
    const bool selectionMatches =
        needle && kestova::selectionIsMatch(edit.Bytes(), selStart, selLength, view(*needle));

    if (!all) {
        // A selection that matches is replaced at once, without a search. Otherwise FindStep
        // selects the next match; when it fails it has already beeped, so nothing more is done
        // here. No further search follows the replacement.
        if (!selectionMatches && !FindStep(window, find, matchCase, prompts))
            return;
        // An empty selection holds nothing to replace.
        if (edit.SelLength() == 0)
            return;
        edit.ReplaceSelection(view(*replacement));
        return;
    }

    if (!needle) {
        // Neither the selection nor any search can match it.
        prompts.beep();
        return;
    }
    // The selection is passed along with the text, since it may itself be the first match to
    // replace.
    const kestova::ReplaceAllEdit result =
        kestova::replaceAll(edit.Bytes(), selStart, selLength, view(*needle), view(*replacement), matchCase);
    // The count includes the selection when that matched. A count of 1 with a matching selection
    // therefore means that no search succeeded, and the window stays where it is; a count of 2, or
    // of 1 without a matching selection, means that one did.
    if (result.count > 0) {
        edit.ReplaceRange(static_cast<long long>(result.start), static_cast<long long>(result.end), result.text);
        // A match found by searching brings the window forward, as Find Next does.
        if (result.count > (selectionMatches ? 1U : 0U))
            bringToFront(*window);
    }
    if (result.beep)
        prompts.beep();
}
