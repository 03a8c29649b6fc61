#pragma once
// The compile output window, and the count of compiler output readers.
#include "editor/ui/OutputWindow.h"
#include "build/javacoutput.h"
#include "output/processjob.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Prompts;
class QLabel;
class TDiagnosticList;
class TCompilerHelper;
class TJobLink;
class TPaintPacer;

// The number of compiler output readers running in the whole program.
// Main thread only: two more when a compile starts, one less as each ends.
extern int RunningReaders;

// The output window of one compile: everything the compiler writes on either
// stream, then a verdict once both streams have ended.
class TCompOutForm : public TOutputWindow {
    Q_OBJECT
public:
    // Builds the window and starts argv[0] with argv in `workingDirectory`
    // (the program's own when empty); when argv[0] is a JDK's javac and the
    // workbench's compiler helper is ready for it, the helper compiles
    // instead, printing the same bytes, and the program runs only when the
    // helper cannot (then or on the way). The window belongs to
    // no MDI area yet; the caller adds it. When the compiler can't be
    // started this throws and leaves nothing behind: no window, no
    // descriptor, no thread, RunningReaders as it was. A pipe failure is
    // told in a plain box first and then thrown with an empty message; a
    // compiler that can't be started throws "CreateProcess failed".
    // The window goes with `owner` when that is destroyed. `afterCompile`,
    // when given, is called once the compiler has ended and its verdict has
    // been given, with whether it succeeded (exited with code 0 and printed
    // no error; warnings are fine), also when the window has gone by then.
    static TCompOutForm *Start(Prompts &prompts, QMdiSubWindow *owner, const std::vector<std::string> &argv,
                               const std::string &workingDirectory = {},
                               std::function<void(bool succeeded)> afterCompile = {});

    // The source file name as the compile command gave it; the verdict names it.
    QString SourceName;
    // Whether the verdict comes in a box (else it stands in the caption and
    // the status bar, and a compile that printed nothing closes its window
    // and tells QuietlyDone). Set, as SourceName, before the event loop runs.
    bool VerdictInBox = true;

    // The command line the compile runs, as a user could paste it into a
    // terminal: shown in the status bar, copied from its context menu.
    QLabel *CommandPanel;
    void SetCommandLine(const QString &line);
    // A line of ours above the compiler's output, for what the user must
    // know of this compile; the window then stays open for it to be read,
    // as with any output. Before the event loop runs, as SourceName.
    void AddNote(std::string_view line);

    // Whether this window's own readers still run.
    bool ReadersRunning() const { return m_readersRunning > 0; }
    bool Busy() const override { return ReadersRunning(); }

    // Refuses, without a word, while this window's readers run.
    bool CloseQuery() override;

    // Whether the compiler has not ended yet; Stop ends it and all it
    // started.
    bool Running() const override;
    void Stop() override;
    // Whether the compiler's helper compiled it, not the javac program (for tests).
    bool InHelper() const { return m_inHelper; }

    // The compiler's messages, tied to the lines that show them.
    TDiagnosticList *Diagnostics;

    // Whether windows started from now on read the compiler's messages
    // (colours, message list, error count) or only show its bytes; the
    // benchmark turns it off to measure the bare output window. Main thread
    // only.
    static bool ReadMessages;

signals:
    // The compiler's output has ended and every message is in Diagnostics;
    // before the verdict.
    void MessagesComplete();
    // Without the box, a compile that printed nothing has closed its window;
    // `verdict` is what the box would have said.
    void QuietlyDone(const QString &verdict);

private:

    TCompOutForm(Prompts &prompts, QMdiSubWindow *owner);
    // Runs argv[0]; the bytes of each stream a helper already showed are
    // not shown again.
    void startProgram(const std::vector<std::string> &argv, const std::string &workingDirectory,
                      std::function<void(bool)> afterCompile);
    void startInHelper(TCompilerHelper &helper, const std::vector<std::string> &argv,
                       const std::string &workingDirectory, std::function<void(bool)> afterCompile);
    // A stream's output from the program or the helper, with what the parser found in it.
    void output(kestova::Stream stream, std::string_view bytes, kestova::ParsedPiece &found);
    // One stream of this window's compile has ended.
    void ReaderDone();
    // Shows output as it arrives, its messages coloured and tied to their
    // lines; `found` is what the parser found in it.
    void AppendOutput(std::string_view bytes, kestova::ParsedPiece &found);
    // Ties what the parser found to the output's lines; streamStart is
    // where the output's first byte would sit, had nothing been typed in.
    void TakeFound(kestova::ParsedPiece &found, long long streamStart);

    Prompts &m_prompts;
    QPointer<TJobLink> m_link;
    // The helper's compile while it runs: the helper and the request's id.
    QPointer<TCompilerHelper> m_helper;
    std::string m_requestId;
    bool m_stopAsked = false;
    bool m_inHelper = false;
    // Per stream, the bytes shown so far, and those a rerun of the program
    // still has to leave out because a helper that died showed them.
    long long m_shown[2] = {0, 0};
    long long m_skip[2] = {0, 0};
    int m_readersRunning = 0;
    // Whether the compiler printed anything: the verdict goes by this, never
    // by what the window holds, which the user may have typed into.
    bool m_compilerPrinted = false; // main thread only
    bool m_noted = false;           // whether AddNote put a line in
    // Fed by the job's readers until both streams have finished, then read
    // here.
    std::shared_ptr<kestova::JavacOutputParser> m_parser;
    const bool m_readMessages = ReadMessages; // as it was when the window was made
    long long m_fed = 0; // output bytes shown so far
    TPaintPacer *m_pacer;
};
