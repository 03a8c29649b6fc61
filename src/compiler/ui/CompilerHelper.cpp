/*
 * Keeps one helper process alive between requests and routes its replies back to whoever asked.
 * Prepare picks the java and the directory and starts the process; Send files each handler under a
 * fresh id, and received looks that id up to pass replies on. When the process stops, ended
 * answers what is still in flight with "gone". The idle timer, stopped by Send and started again
 * by becameIdle, ends a process nobody uses.
 */
#include "compiler/ui/CompilerHelper.h"

#include "compiler/resident.h"
#include "interactions/helper.h"

#include <QCoreApplication>
#include <QPointer>
#include <cstdlib>
#include <filesystem>

namespace {

// Clears itself when the helper is destroyed, so Shared() then returns null instead of a dangling
// pointer.
QPointer<TCompilerHelper> shared; // main thread only

// Resolves links, so two spellings of one directory compare equal. Empty input means the current
// directory; a path that does not exist gives an empty string.
std::string realDirectory(const std::string &directory)
{
    std::error_code error;
    const auto path = std::filesystem::canonical(directory.empty() ? "." : directory, error);
    return error ? std::string() : path.string();
}

std::string pathVariable()
{
    const char *path = std::getenv("PATH");
    return path ? path : "";
}

bool lastReply(const std::string &name)
{
    return name == "done" || name == "cancelled" || name == "refused" || name == "gone";
}

} // namespace

TCompilerHelper::TCompilerHelper(QObject *parent)
    : QObject(parent),
      m_link({
          [this](const kestova::Frame &frame) { received(frame); },
          // What a library or an annotation processor prints aside is nobody's.
          [](std::string_view) {},
          [this](const std::string &) { ended(); },
          [this](const kestova::ExitStatus &status) { ended(status.stopped); },
      })
{
    shared = this;
    m_idle.setSingleShot(true);
    m_idle.setInterval(defaultIdleEnd);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        if (m_inFlight.empty())
            End();
    });
}

TCompilerHelper::~TCompilerHelper()
{
    m_link.End();
}

TCompilerHelper *TCompilerHelper::Shared()
{
    return shared;
}

void TCompilerHelper::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        End();
}

void TCompilerHelper::SetIdleEnd(std::chrono::milliseconds idle)
{
    m_idle.setInterval(idle);
    if (m_idle.isActive())
        m_idle.start();
}

void TCompilerHelper::Prepare(const std::string &compiler, const std::string &directory, Where where)
{
    if (!m_enabled)
        return;
    const auto java = kestova::jdkJava(compiler, pathVariable());
    const std::string place = realDirectory(directory);
    if (!java || place.empty())
        return;
    const bool running = m_state == State::Starting || m_state == State::Ready;
    if (running && *java == m_java && (where == Where::Anywhere || place == m_directory))
        return;
    // Ending it now would cut off the requests in flight, so the wish is kept for becameIdle; a
    // later wish replaces an earlier one.
    if (running && !m_inFlight.empty()) {
        m_wantedCompiler = compiler;
        m_wantedDirectory = directory;
        m_wantedWhere = where;
        return;
    }
    const auto jar = kestova::findHelperJar(QCoreApplication::applicationDirPath().toStdString(),
                                            KESTOVA_BUILD_SHARE_DIR, kestova::compilerJarName);
    if (!jar)
        return;
    End();
    try {
        m_link.Start(kestova::compilerHelperCommand(*java, *jar), place);
    } catch (const kestova::KvError &) {
        return; // compiles run javac as ever
    }
    // Set only after End(), because ended() clears both.
    m_java = *java;
    m_directory = place;
    setState(State::Starting);
}

bool TCompilerHelper::ReadyFor(const std::string &compiler, const std::string &directory) const
{
    if (!m_enabled || m_state != State::Ready)
        return false;
    const auto java = kestova::jdkJava(compiler, pathVariable());
    return java && *java == m_java && realDirectory(directory) == m_directory;
}

std::string TCompilerHelper::Send(const std::string &name, std::vector<std::string> fields, ReplyHandler handler)
{
    std::string id = std::to_string(++m_nextId);
    fields.insert(fields.begin(), id);
    m_idle.stop();
    // Queued, so the caller has the id in hand before its handler hears of it.
    if (m_state != State::Starting && m_state != State::Ready) {
        // Nobody to ask: told at once, from the event loop as a reply would be.
        QMetaObject::invokeMethod(
            this, [handler, id] { handler({"gone", {id, ""}}); }, Qt::QueuedConnection);
        return id;
    }
    // Filed before sending, so the handler is in place when the first reply comes.
    m_inFlight.emplace(id, std::move(handler));
    m_link.Send({name, std::move(fields)});
    return id;
}

void TCompilerHelper::Cancel(const std::string &id)
{
    if (!m_inFlight.count(id))
        return;
    m_link.Send({"cancel", {id}});
    // Remembered so that the timer ends only the process that was asked to cancel, not one started
    // since.
    const pid_t pid = m_link.Pid();
    QTimer::singleShot(cancelGrace, this, [this, id, pid] {
        if (m_inFlight.count(id) && m_link.Pid() == pid)
            End();
    });
}

void TCompilerHelper::End()
{
    m_link.End();
    ended();
}

void TCompilerHelper::ended(bool stopped)
{
    const bool wasRunning = m_state == State::Starting || m_state == State::Ready;
    m_idle.stop();
    m_java.clear();
    m_directory.clear();
    // Emptied before the handlers run, so one that calls Send or Cancel cannot change the map
    // being walked.
    auto inFlight = std::exchange(m_inFlight, {});
    if (wasRunning)
        setState(State::Gone);
    for (auto &[id, handler] : inFlight)
        handler({"gone", {id, stopped ? "stopped" : ""}});
}

void TCompilerHelper::received(const kestova::Frame &frame)
{
    if (frame.name == "ready") {
        setState(State::Ready);
        becameIdle();
        return;
    }
    const auto request = m_inFlight.find(frame.field(0));
    if (request == m_inFlight.end())
        return;
    if (!lastReply(frame.name)) {
        request->second(frame);
        return;
    }
    // Moved out and erased first, so the handler may send a follow-up request; the test after it
    // then sees that request and the idle timer stays off.
    const ReplyHandler handler = std::move(request->second);
    m_inFlight.erase(request);
    handler(frame);
    if (m_inFlight.empty())
        becameIdle();
}

void TCompilerHelper::becameIdle()
{
    if (!m_inFlight.empty())
        return;
    if (!m_wantedCompiler.empty()) {
        // Taken out before Prepare, so a wish is tried once. If a new helper starts, the state is
        // Starting and its "ready" leads back here; if the old one stays, its idle time begins
        // below.
        const std::string compiler = std::exchange(m_wantedCompiler, {});
        const std::string directory = std::exchange(m_wantedDirectory, {});
        Prepare(compiler, directory, m_wantedWhere);
        if (m_state != State::Ready)
            return;
    }
    m_idle.start();
}

void TCompilerHelper::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit StateChanged(state);
}
