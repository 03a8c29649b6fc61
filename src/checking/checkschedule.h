#pragma once
// When an editor window's text is checked, and which check's result is shown.
#include <cstdint>
#include <optional>

namespace kestova {

// The checks of one document. Every edit makes a new generation of its
// text; a check is of the generation it started with, and its result is
// shown only while that is the text's generation and no compile of the file
// has started since: a result that comes late is dropped, whatever it says.
// A compile's marks replace the check's, so no check runs while one runs.
class CheckSchedule {
public:
    using Generation = std::uint64_t;

    // The text was edited. True when a check was under way, which is of an
    // older text now and may be cancelled.
    bool Edited();
    // The quiet time after the last edit is over, or the window was opened:
    // the generation to check now. None while a compile of the file runs
    // (the check comes when it ends) and when the text as it stands has
    // been checked or is being checked.
    std::optional<Generation> Due();
    // A check of `generation` has ended; true when its result is to be
    // shown.
    bool Ended(Generation generation);

    // A compile of the file started. True when a check was under way: its
    // result is dropped, and it may be cancelled.
    bool CompileStarted();
    // A compile of the file ended. True when a check is due now: the text
    // was edited while it ran, or a check fell due then.
    bool CompileEnded();

private:
    Generation m_text = 0;
    std::optional<Generation> m_running;
    std::optional<Generation> m_checked; // the newest whose result was shown
    int m_compiles = 0;                  // compiles of the file running: several may overlap
    bool m_waiting = false;              // a check fell due while a compile ran
};

} // namespace kestova
