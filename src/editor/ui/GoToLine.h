#pragma once
#include "editor/gotoline.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for a line, or line:column, to put the caret at. OK refuses what is
// no place, saying why in the dialog, and keeps it open.
class TGoToLineForm : public QDialog {
    Q_OBJECT
public:
    explicit TGoToLineForm(QWidget *parent = nullptr);

    // Empties the field and names the document's line count.
    void Prepare(long long lineCount);
    // The place asked for; valid after the dialog closed with OK.
    kestova::LinePlace Place() const { return m_place; }

    QLineEdit *LineEdit;
    QLabel *Problem;

    void accept() override;

private:
    QLabel *m_prompt;
    kestova::LinePlace m_place;
};
