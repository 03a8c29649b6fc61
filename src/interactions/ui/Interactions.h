#pragma once
#include "editor/ui/DocumentWindow.h"
#include "editor/ui/RichEdit.h"
#include "output/frames.h"
#include "interactions/history.h"
#include "output/processjob.h"
#include "output/ui/HelperLink.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <string>

class QListWidget;
class QPushButton;
class TOutputView;
class TPaintPacer;

// The input field of the Interactions window: the editor's text control,
// coloured as Java, whose keys Enter, Up and Down at its first and last
// line, Tab and Ctrl+Space go to the window.
class TInteractionsInput : public TRichEdit {
    Q_OBJECT
public:
    explicit TInteractionsInput(QWidget *parent = nullptr);
    // A line break with the indentation the editor gives one.
    void NewLine();
    // The text, and the text before the caret, as UTF-8.
    std::string Text() const;
    std::string TextBeforeCaret() const;
    void SetText(const std::string &text);

signals:
    void Submitted();
    void HistoryBack();
    void HistoryForward();
    void CompletionAsked();
    // Up, Down, Enter or Escape while the completion list shows.
    void ListKey(int key);

public:
    bool listShown = false; // written by the window

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
};

// The Interactions window: a transcript of what Java snippets did above, an
// input field below. The snippets run in an engine (jdk.jshell) that a
// helper of ours drives in a process of its own, started when the window
// is made; the window never waits on it: what it says arrives as events.
class TInteractions : public TDocumentWindow {
    Q_OBJECT
public:
    // What the helper starts with, asked for each time one starts or the
    // engine is reset: the `java` to run it (KvError when there is none,
    // saying where it looked) and the engine's class path.
    struct Setup {
        std::function<std::string()> java;
        std::function<std::string()> classPath;
        // Sources the engine takes in as snippets (a program's classes in
        // the unnamed package, which no snippet could name); may be empty.
        std::function<std::vector<std::string>()> sources;
    };
    TInteractions(Prompts &prompts, Setup setup);
    ~TInteractions() override;

    TOutputView *Transcript;
    TInteractionsInput *Input;
    QPushButton *StopBtn;
    QPushButton *ResetBtn;
    QListWidget *Completions;

    // While a snippet runs.
    bool Running() const { return m_running; }
    // Stops the running snippet; its earlier variables keep their values.
    void Stop();
    // A fresh engine, on the class path as it is now.
    void Reset();
    // The compile of a class into `classDirectory` succeeded: when that is
    // on the engine's class path, the engine is reset before the next input.
    void ProgramCompiled(const std::string &classDirectory);
    // Closing ends the helper and its engine.
    bool CloseQuery() override { return true; }
    // The helper's process id while one runs, else -1 (for tests).
    pid_t HelperPid() const;

signals:
    void RunningChanged();

private:
    void createInputRow();
    bool startHelper();
    void endHelper();
    void send(kestova::Frame frame);
    // A fresh engine on the class path and sources as they are now.
    void sendReset();
    void helperEnded(const kestova::ExitStatus &status);
    void received(const kestova::Frame &frame);
    void showText(std::string_view text, bool error = false);
    void setRunning(bool running);
    void setWaiting(bool waiting);
    void Submit();
    void AskCompletion();
    void ShowCompletions(const kestova::Frame &frame);
    void Complete(const std::string &candidate);
    void ListKey(int key);
    void CloseList();
    void WalkHistory(bool back);

    Setup m_setup;
    THelperLink m_link;
    TPaintPacer *m_pacer;
    std::string m_java;       // what the helper was started with
    std::string m_classPath;  // the engine's class path
    bool m_helperFailed = false; // it said it cannot work: no new one starts by itself
    bool m_resetWanted = false;  // the program was compiled again
    bool m_running = false;
    int m_nextId = 0;
    std::optional<std::string> m_pendingId; // the input sent, waiting to be accepted
    std::string m_pendingText;
    std::string m_completionId, m_completionText, m_partial;
    kestova::History m_history;
    std::string m_historyPath;
};
