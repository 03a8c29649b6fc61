/*
 * Runs one helper process at a time: Send encodes frames onto its standard input, and output()
 * decodes what it prints and hands the frames to the callbacks. Start and End both raise a
 * generation number, and an event is passed on only while the number its process began with is
 * current. An ended process can thus finish in its own time.
 */
#include "output/ui/HelperLink.h"

#include "output/ui/JobLink.h"

THelperLink::THelperLink(Callbacks callbacks) : m_callbacks(std::move(callbacks)) {}

THelperLink::~THelperLink()
{
    End();
}

void THelperLink::Start(const std::vector<std::string> &command, const std::string &workingDirectory)
{
    End();
    const int generation = *m_generation;
    const std::weak_ptr<int> token = m_generation;
    // The first Start runs with 1; End makes it 2, so output still queued compares 2 with 1 and is
    // dropped. The token is tried first, so `this` stays untouched once the link is gone.
    const auto current = [token, generation] {
        const auto live = token.lock();
        return live && *live == generation;
    };
    TJobLink::Callbacks callbacks{
        [this, current](kestova::Stream stream, std::string_view bytes, kestova::ParsedPiece &) {
            if (current())
                output(stream, bytes);
        },
        [](kestova::Stream) {},
        [this, current](const kestova::ExitStatus &status) {
            if (!current())
                return;
            // Cleared before the callback, so that a Start made from it finds nothing to stop.
            m_link = nullptr;
            ++*m_generation;
            if (m_callbacks.ended)
                m_callbacks.ended(status);
        },
    };
    kestova::ProcessJob::Options options;
    options.withInput = true;
    options.workingDirectory = workingDirectory;
    // A frame the last process left half sent must not run into this one's first bytes.
    m_decoder = kestova::FrameDecoder();
    m_link = TJobLink::Start(command, options, std::move(callbacks));
}

void THelperLink::End()
{
    ++*m_generation;
    if (m_link) {
        m_link->CloseInput();
        m_link->Stop();
    }
    // Only the pointer is dropped: the TJobLink frees itself once its program has ended.
    m_link = nullptr;
}

void THelperLink::Send(const kestova::Frame &frame)
{
    if (m_link)
        m_link->WriteInput(kestova::encodeFrame(frame));
}

bool THelperLink::Running() const
{
    return m_link && m_link->Running();
}

pid_t THelperLink::Pid() const
{
    return m_link ? m_link->Pid() : -1;
}

void THelperLink::output(kestova::Stream stream, std::string_view bytes)
{
    if (stream == kestova::Stream::Error) {
        if (m_callbacks.errorOutput)
            m_callbacks.errorOutput(bytes);
        return;
    }
    m_decoder.feed(bytes);
    const int generation = *m_generation;
    // A callback may end this process, or start another.
    while (*m_generation == generation)
        if (auto frame = m_decoder.next())
            m_callbacks.frame(*frame);
        else
            break;
    if (*m_generation == generation && !m_decoder.damage().empty()) {
        // Copied, since the callback may call Start, which replaces the decoder.
        const std::string damage = m_decoder.damage();
        End();
        if (m_callbacks.damaged)
            m_callbacks.damaged(damage);
    }
}
