/*
 * Asks for a place in the text and closes with OK only once the entry parses. Prepare resets the
 * dialog for each use; accept parses the entry into m_place, which Place() then hands out, or
 * shows the reason for refusing it.
 */
#include "editor/ui/GoToLine.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TGoToLineForm::TGoToLineForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GoToLineForm"));
    setWindowTitle(QStringLiteral("Go to Line"));

    m_prompt = new QLabel(this);
    LineEdit = new QLineEdit(this);
    LineEdit->setObjectName(QStringLiteral("LineEdit"));
    LineEdit->setAccessibleName(QStringLiteral("Line"));
    m_prompt->setBuddy(LineEdit);
    Problem = new QLabel(this);
    Problem->setObjectName(QStringLiteral("Problem"));
    Problem->setAccessibleName(QStringLiteral("Problem"));
    Problem->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TGoToLineForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TGoToLineForm::reject);
    // A new attempt takes the old refusal away.
    connect(LineEdit, &QLineEdit::textEdited, Problem, &QLabel::clear);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(LineEdit);
    layout->addWidget(Problem);
    layout->addWidget(buttons);
}

void TGoToLineForm::Prepare(long long lineCount)
{
    // An empty document counts as one line: a count of 0 gives "1 to 1". The count serves the
    // prompt alone; accept doesn't compare the entry with it.
    m_prompt->setText(QStringLiteral("&Line (1 to %1), or line:column:").arg(std::max(lineCount, 1LL)));
    LineEdit->clear();
    // Clearing the field from code doesn't emit textEdited, so an old refusal must be removed here
    // too.
    Problem->clear();
    LineEdit->setFocus();
}

void TGoToLineForm::accept()
{
    std::string why;
    if (!kestova::parseLinePlace(LineEdit->text().toStdString(), m_place, why)) {
        Problem->setText(QString::fromStdString(why));
        LineEdit->setFocus();
        return;
    }
    QDialog::accept();
}
