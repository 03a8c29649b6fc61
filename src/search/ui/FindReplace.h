#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class Prompts;
class TDocumentWindow;

// What the find and replace dialogs share. Each is modeless, one for the
// whole program; Cancel and the close box only hide it, so its texts and
// Match case stay for the next showing. They search down only; there is no
// direction or whole-word choice.
class TSearchDialog : public QDialog {
    Q_OBJECT
public:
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

protected:
    TSearchDialog(QWidget *parent, const char *name, const QString &title);
    // The labelled text rows over Match case, the buttons in a column at
    // their right; the tab order follows.
    void layOut(const QList<QPair<QString, QLineEdit *>> &rows, const QList<QPushButton *> &buttons);
};

class TFindDialog : public TSearchDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);
};

// The find dialog's fields plus the replacement text.
class TReplaceDialog : public TSearchDialog {
    Q_OBJECT
public:
    explicit TReplaceDialog(QWidget *parent = nullptr);

    QString ReplaceText() const;

    QLineEdit *ReplaceTextEdit;
    QPushButton *ReplaceBtn;
    QPushButton *ReplaceAllBtn;

signals:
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
// ends with the beep of its last, unsuccessful search. Returns how many
// matches were replaced; -1 when nothing was searched: a null window, a
// run's output, a replacement the document cannot hold.
int ReplaceStep(TDocumentWindow *window, const QString &find, const QString &replace, bool matchCase, bool all,
                 Prompts &prompts);
