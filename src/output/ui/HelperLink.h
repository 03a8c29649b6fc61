#pragma once
#include "output/frames.h"
#include "output/processjob.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class TJobLink;

// A helper of ours (a Java process spoken to in frames) for the main
// thread: started in a process group of its own, fed frames on its
// standard input, its frames and its standard error handed to callbacks
// as they arrive. Nothing ever waits on it. Once ended (End, or a damaged
// stream) no callback of that process is called again, so that a new one
// can start at once.
class THelperLink {
public:
    struct Callbacks {
        std::function<void(const kestova::Frame &)> frame;
        // What it wrote on its standard error.
        std::function<void(std::string_view bytes)> errorOutput;
        // It sent what is no frame (`damage` says what); it has been ended.
        std::function<void(const std::string &damage)> damaged;
        // It ended by itself (not by End).
        std::function<void(const kestova::ExitStatus &)> ended;
    };

    explicit THelperLink(Callbacks callbacks);
    // Ends the helper.
    ~THelperLink();
    THelperLink(const THelperLink &) = delete;
    THelperLink &operator=(const THelperLink &) = delete;

    // Ends the one running, then starts `command` in `workingDirectory`
    // (ours when empty). Throws KvError when it cannot be started.
    void Start(const std::vector<std::string> &command, const std::string &workingDirectory = {});
    // Its end of the input closed, it ends by itself; the signal to its
    // group makes sure, taking whatever it started along.
    void End();
    void Send(const kestova::Frame &frame);
    bool Running() const;
    // Its process id while it runs, else -1.
    pid_t Pid() const;

private:
    void output(kestova::Stream stream, std::string_view bytes);

    const Callbacks m_callbacks;
    QPointer<TJobLink> m_link;
    // Which process's events are still wanted; shared with their callbacks,
    // which may come after this link has gone.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    kestova::FrameDecoder m_decoder;
};
