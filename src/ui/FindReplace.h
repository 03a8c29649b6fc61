#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class Prompts;
class TDocumentWindow;

// The find dialog: modeless, one for the whole program. Cancel and the
// close box only hide it, so its text and Match case stay for the next
// showing. It searches down only; there is no direction or whole-word choice.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);

    QString FindText() const;
    bool MatchCase() const;
    // Shows the dialog, or brings it to the top when it is open already.
    void Execute();

    QLineEdit *FindTextEdit;
    QCheckBox *MatchCaseBox;
    QPushButton *FindNextBtn;
    QPushButton *CancelBtn;

signals:
    void findNext();
};

// The replace dialog: the find dialog's fields plus the replacement text.
class TReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget *parent = nullptr);

    QString FindText() const;
    QString ReplaceText() const;
    bool MatchCase() const;
    // Shows the dialog, or brings it to the top when it is open already.
    void Execute();

    QLineEdit *FindTextEdit;
    QLineEdit *ReplaceTextEdit;
    QCheckBox *MatchCaseBox;
    QPushButton *FindNextBtn;
    QPushButton *ReplaceBtn;
    QPushButton *ReplaceAllBtn;
    QPushButton *CancelBtn;

signals:
    void findNext();
    // `all` is true for Replace All, false for Replace.
    void replace(bool all);
};

// The longest find or replacement text the dialogs take.
constexpr int findTextMaxLength = 255;

// Searches the window's text forward from the end of its selection. On a
// match: selects it (scrolled into view), brings the window to the front and
// gives its text the focus. Nothing found, an empty find text included:
// beeps and leaves the selection as it was. A null window does nothing.
bool FindStep(TDocumentWindow *window, const QString &find, bool matchCase, Prompts &prompts);

// The replace button's step. The selection counts as the match only when it
// equals `find` exactly, case included; otherwise the next match after it
// is searched as FindStep does. The match gives way to `replace` and the
// caret stands after it. With `all`, every further match to the end of the
// text is replaced too, in one edit that one Undo takes back, and the step
// ends with the beep of its last, unsuccessful search. A null window does
// nothing.
void ReplaceStep(TDocumentWindow *window, const QString &find, const QString &replace, bool matchCase, bool all,
                 Prompts &prompts);
