/*
 * Gives every prompt a fixed reply so a benchmark can drive the main window unattended; errors
 * join messages in one list, and a hook lets the caller react as each arrives.
 */
#pragma once
#include "base/ui/Prompts.h"

#include <QStringList>
#include <functional>

// Answers nothing and blocks on nothing: messages are recorded, not shown.
class BenchPrompts final : public Prompts {
public:
    QStringList messages;
    std::function<void()> onMessage;
    void message(const QString &text) override
    {
        messages << text;
        // The hook runs after the append, so it can already read the new text; calling an empty
        // std::function would throw.
        if (onMessage)
            onMessage();
    }
    void error(const QString &text) override { message(text); }
    Answer confirm(const QString &) override { return Answer::No; }
    bool ask(const QString &) override { return true; }
    bool askYesNo(const QString &) override { return true; }
    std::optional<QString> openFile(Picker, const QString &, const QString &) override { return {}; }
    std::optional<QString> saveFile() override { return {}; }
    std::optional<QString> directory() override { return {}; }
    std::optional<QFont> font(const QFont &) override { return {}; }
    bool execModal(QDialog &) override { return false; }
    void beep() override {}
};
