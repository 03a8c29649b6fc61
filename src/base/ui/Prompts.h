#pragma once
// Every box, picker and beep the program puts to the user, behind one
// interface that tests answer from a script.
#include <QFont>
#include <QString>
#include <optional>
#include <string_view>

class QDialog;
class QWidget;

// A file picker's filter ("Java file|*.java;*.jav|...") as Qt's pickers
// take it, entries joined by ";;".
QString fileDialogFilter(std::string_view filter);

// Every modal question and picker the program shows goes through here, so
// tests can answer them from a script instead of blocking on a window.
class Prompts {
public:
    enum class Answer { Yes, No, Cancel };
    // Which open-file picker: each starts from its own previous choice.
    enum class Picker { Document, Program };

    virtual ~Prompts() = default;
    // A plain box titled "Tolvane" with OK.
    virtual void message(const QString &text) = 0;
    // The error box of a command that failed, titled "Tolvane".
    virtual void error(const QString &text) = 0;
    // "Confirm" with Yes, No and Cancel; Esc and the close box give Cancel.
    virtual Answer confirm(const QString &text) = 0;
    // "Confirm" with Yes and No; true for Yes. Esc and the close box give No.
    virtual bool ask(const QString &text) = 0;
    // A box titled "Tolvane" with Yes and No; true for Yes. Esc and the close box give No.
    virtual bool askYesNo(const QString &text) = 0;
    // `filter` uses ";;" between entries, as Qt file dialogs do. A picker
    // given no start name starts where its own last choice was made, with
    // the filter then selected.
    virtual std::optional<QString> openFile(Picker picker, const QString &filter, const QString &startName) = 0;
    virtual std::optional<QString> saveFile() = 0;
    virtual std::optional<QString> directory() = 0;
    // The chosen font, or none on Cancel.
    virtual std::optional<QFont> font(const QFont &initial) = 0;
    // Runs a modal dialog; true when it closed with OK.
    virtual bool execModal(QDialog &dialog) = 0;
    virtual void beep() = 0;
};

// The real boxes and pickers.
class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(const QString &text) override;
    void error(const QString &text) override;
    Answer confirm(const QString &text) override;
    bool ask(const QString &text) override;
    bool askYesNo(const QString &text) override;
    std::optional<QString> openFile(Picker picker, const QString &filter, const QString &startName) override;
    std::optional<QString> saveFile() override;
    std::optional<QString> directory() override;
    std::optional<QFont> font(const QFont &initial) override;
    bool execModal(QDialog &dialog) override;
    void beep() override;

private:
    // Where a picker's last choice was made, and the filter it had selected.
    struct Memory {
        QString directory; // empty until the first choice
        QString filter;
        QString startDirectory() const;
    };

    QWidget *m_parent;
    // Each picker keeps its own: one never starts where another was used.
    Memory m_open[2]; // by Picker
    Memory m_save;
    Memory m_directory;
};

// The application title: task bar text and the caption of every plain box.
inline const QString applicationTitle = QStringLiteral("Tolvane");
