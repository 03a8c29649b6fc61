/*
 * Keeps the entries typed so far and a position, m_at, for stepping through them. m_at runs from 0
 * to the number of entries; at that upper end the user is on the draft, not on an entry. load and
 * add put it there, and back and forward move it. On disk each entry takes one line, with line
 * ends escaped.
 */
#include "interactions/history.h"

#include "files/savefile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestova {
namespace {

// The backslash itself is doubled, so a typed backslash followed by n does not come back as a line
// end.
std::string escaped(std::string_view entry)
{
    std::string out;
    out.reserve(entry.size() + 8);
    for (char c : entry) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescaped(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash that ends the line is kept as it is. Before any character but n and r it is
        // dropped and that character kept, which also undoes the doubled backslash.
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

} // namespace

std::string History::defaultPath()
{
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config)
        base = config;
    else if (const char *home = std::getenv("HOME"))
        base = std::string(home) + "/.config";
    return base + "/kestova/interactions.history";
}

void History::load(const std::string &path)
{
    m_entries.clear();
    // A file that cannot be opened reads as empty text and so gives an empty history.
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines are skipped; a last line without a line end still counts.
        if (end > start)
            m_entries.push_back(unescaped(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    // The oldest entries go, as the file holds them first.
    if (m_entries.size() > limit)
        m_entries.erase(m_entries.begin(), m_entries.end() - limit);
    m_at = m_entries.size();
}

std::error_code History::save(const std::string &path) const
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error)
        return error;
    std::string text;
    for (const auto &entry : m_entries)
        text += escaped(entry) + '\n';
    return saveFile(path, text);
}

void History::add(std::string entry)
{
    // Only a repeat of the newest entry is left out: a, b, a keeps all three.
    if (!entry.empty() && (m_entries.empty() || m_entries.back() != entry)) {
        m_entries.push_back(std::move(entry));
        if (m_entries.size() > limit)
            m_entries.erase(m_entries.begin());
    }
    // Done even when nothing was stored, so the next back starts from the newest entry.
    m_at = m_entries.size();
}

std::optional<std::string> History::back(std::string_view draft)
{
    if (m_at == 0)
        return std::nullopt;
    // The draft is taken only when leaving the end; later steps back must not replace it with a
    // recalled entry.
    if (m_at == m_entries.size())
        m_draft = std::string(draft);
    return m_entries[--m_at];
}

std::optional<std::string> History::forward()
{
    if (m_at >= m_entries.size())
        return std::nullopt;
    // With entries a and b and the position on a, this gives b, then the draft, then nothing.
    return ++m_at == m_entries.size() ? m_draft : m_entries[m_at];
}

} // namespace kestova
