#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestova {

// The earlier inputs of the Interactions pane, newest last, at most
// `limit`, walked with Up and Down. Kept in a file of one entry a line,
// with '\' written as "\\", a line feed as "\n" and a carriage return as
// "\r", so an input of several lines stays one entry.
class History {
public:
    static constexpr std::size_t limit = 1000;

    // Where it is kept: $XDG_CONFIG_HOME/kestova/interactions.history, or
    // under $HOME/.config when that is unset or empty.
    static std::string defaultPath();

    // A missing or unreadable file gives an empty history.
    void load(const std::string &path);
    // Writes the whole history atomically, making the directory first.
    std::error_code save(const std::string &path) const;

    // Adds an input (not when it repeats the newest) and ends any walk.
    void add(std::string entry);
    const std::vector<std::string> &entries() const { return m_entries; }

    // One step back (older) or forward (newer) from where the walk stands;
    // the first step back keeps `draft`, what the input held, which a step
    // forward past the newest gives back. Nothing when there is no step.
    std::optional<std::string> back(std::string_view draft);
    std::optional<std::string> forward();

private:
    std::vector<std::string> m_entries;
    std::size_t m_at = 0; // the entry shown; size() when not walking
    std::string m_draft;
};

} // namespace kestova
