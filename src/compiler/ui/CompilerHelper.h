#pragma once
#include "output/frames.h"
#include "output/ui/HelperLink.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The workbench's one compiler helper (a JVM of ours that runs the JDK's
// compiler and, beside it, the checks), shared by compiles and checks. It
// starts only when asked to (Prepare), with the `java` of the JDK whose
// javac is configured, in the working directory of what wants it first;
// it ends after a while unused, when turned off, when another JDK or
// directory is wanted and it is idle, and with the workbench. Main thread.
class TCompilerHelper : public QObject {
    Q_OBJECT
public:
    enum class State { NotStarted, Starting, Ready, Gone };

    // Every reply to a request, in order; the last is "done", "cancelled"
    // or "refused", or "gone ID WHY" (made here) when the helper ended
    // first: WHY is "stopped" when the workbench stopped it (as it ends),
    // else empty (it died, or was ended for a cancel or a new setting).
    using ReplyHandler = std::function<void(const kestova::Frame &)>;

    static constexpr std::chrono::milliseconds defaultIdleEnd = std::chrono::minutes(15);
    // How long a cancelled request may take to end before the helper is
    // ended for it (a compiler in a loop notices no cancel).
    static constexpr std::chrono::milliseconds cancelGrace = std::chrono::seconds(2);

    explicit TCompilerHelper(QObject *parent = nullptr);
    ~TCompilerHelper() override;

    // The workbench's helper (the last one made that still lives), or null.
    static TCompilerHelper *Shared();

    // Turned off, it ends and is started by nothing.
    void SetEnabled(bool enabled);
    bool Enabled() const { return m_enabled; }
    void SetIdleEnd(std::chrono::milliseconds idle);

    // Where a helper may run for what wants it: in that directory (a
    // compile, which only runs in the helper's own), or anywhere (a file
    // opened, a check).
    enum class Where { Here, Anywhere };
    // Starts the helper for the javac `compiler` (as a compile names it;
    // found on PATH when it holds no '/') in `directory`, unless one runs for
    // that JDK (and, Here, in that directory) already. One that runs for
    // another is replaced only once idle. Does nothing for a compiler that
    // is no JDK's javac, or without the jar.
    void Prepare(const std::string &compiler, const std::string &directory, Where where = Where::Here);

    // Whether a compile with `compiler` in `directory` can go to the helper now.
    bool ReadyFor(const std::string &compiler, const std::string &directory) const;

    // Sends a request, its id put first; `handler` gets its replies.
    std::string Send(const std::string &name, std::vector<std::string> fields, ReplyHandler handler);
    // Asks the helper to end a request; ends the helper if it does not
    // within cancelGrace.
    void Cancel(const std::string &id);
    // Ends the helper now; requests in flight are told "gone".
    void End();

    State CurrentState() const { return m_state; }
    pid_t Pid() const { return m_link.Pid(); }
    // The directory it runs in (absolute, links resolved); empty unless running.
    const std::string &Directory() const { return m_directory; }

signals:
    void StateChanged(TCompilerHelper::State state);

private:
    void setState(State state);
    void received(const kestova::Frame &frame);
    void ended(bool stopped = false);
    void becameIdle();

    THelperLink m_link;
    State m_state = State::NotStarted;
    bool m_enabled = true;
    std::string m_java;      // of the helper running
    std::string m_directory; // where it runs
    long long m_nextId = 0;
    std::map<std::string, ReplyHandler> m_inFlight;
    QTimer m_idle;
    // A wanted helper for another JDK or directory, started once this one is idle.
    std::string m_wantedCompiler, m_wantedDirectory;
    Where m_wantedWhere = Where::Here;
};
