#pragma once
#include "editor/ui/OutputWindow.h"
#include "run/runplan.h"
#include "output/ui/OutputView.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class Prompts;
class QLabel;
class QLineEdit;
class QPushButton;
class TDiagnosticList;
class TJobLink;
class TPaintPacer;

// The output window of a program run inside the workbench: what it prints
// on standard output, and on standard error in dark red, with a one-line
// field under the text whose lines go to its standard input. It keeps the
// last of the output, as much as the plan allows: a line over the text says
// how many lines made way, and the lines keep their numbers.
class TRunOutForm : public TOutputWindow {
    Q_OBJECT
public:
    // Builds the window, captioned "Running NAME ...", and starts the plan's
    // program. The window belongs to no MDI area yet; the caller adds it.
    // When the program can't be started this throws KvError with the user's
    // message and leaves nothing behind. The window goes with `owner` when
    // that is destroyed; the program then goes on until it ends or is
    // stopped, and nothing it prints is shown.
    static TRunOutForm *Start(Prompts &prompts, QMdiSubWindow *owner, const kestova::RunPlan &plan);

    // The class that runs, as captions name it: a.b.Name.
    const QString ProgramName;

    // What the program printed, and the view that shows it.
    const kestova::OutputText &Text() const;
    TOutputView *OutputView1;
    // "Earlier output dropped: N lines", over the text, once lines made way.
    QLabel *DroppedLabel;
    QLineEdit *InputEdit;
    QPushButton *EndInputBtn;
    // The frames of the program's stack traces whose source is found, and
    // the lines that start those traces, tied to their lines.
    TDiagnosticList *Diagnostics;

    // What was typed for the program, and where each typed line stands,
    // echoed, in the text [start, end): a run can become a test case.
    const std::string &TypedInput() const { return m_typed; }
    const std::vector<std::pair<std::size_t, std::size_t>> &Echoes() const { return m_echoes; }

    // Until the program has ended and its output has all been shown.
    bool Running() const override;
    // Ends the program and all it started: SIGTERM, then SIGKILL.
    void Stop() override;
    // It never refuses without a word: CloseQuery asks.
    bool Busy() const override { return false; }
    // While the program runs, asks whether to stop it: Yes stops it and
    // agrees, No refuses. Once a stop was asked for, agrees without asking.
    bool CloseQuery() override;

signals:
    // The program has ended; the caption and the status bar say how.
    void RunEnded();

private:
    TRunOutForm(Prompts &prompts, QMdiSubWindow *owner, const kestova::RunPlan &plan);
    void createInputRow();
    void Output(kestova::Stream stream, std::string_view bytes);
    // Says how many lines made way, and lets their stack-trace ties go.
    void ShowDropped();
    // Ties the stack traces in the output from byte `start` on to their sources.
    void FindTraces(kestova::Stream stream, std::size_t start);
    void Ended(const kestova::ExitStatus &status);
    void SendInput();
    void EndInput();

    Prompts &m_prompts;
    QPointer<TJobLink> m_link;
    QElapsedTimer m_clock;
    TPaintPacer *m_pacer;
    bool m_stopAsked = false;
    const std::string m_sourceDirectory; // where the running source is
    const std::vector<std::string> m_sourceRoots; // where frames' sources are looked for
    // Per stream, the line of a trace's first line whose frames have shown
    // no source yet, or -1; and how many messages had been added then.
    long m_traceHead[2] = {-1, -1};
    std::size_t m_messagesAtHead[2] = {0, 0};
    std::size_t m_messagesAdded = 0;
    std::string m_traceHeadText[2];
    std::string m_typed;
    std::vector<std::pair<std::size_t, std::size_t>> m_echoes;
};
