/*
 * Stores numbered messages in batches that stay packed until first read, and groups their
 * positions by file. A packed batch enters through append and is unpacked whole by the first
 * lookup that lands in it; push_back instead fills the last batch, unpacking it if needed. Batches
 * may overlap, and a lookup takes the later one. Dropping old messages removes whole batches from
 * the front, while the numbers of the rest stay as they were.
 */
#include "diagnostics/messagestore.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace kestova {

Diagnostic PackedMessages::operator[](std::size_t index) const
{
    const Entry &entry = m_entries[index];
    return {entry.severity, m_files[entry.file], entry.line, entry.column,
            m_texts.substr(textBegin(index), entry.textEnd - textBegin(index))};
}

std::vector<Diagnostic> PackedMessages::unpack() const
{
    std::vector<Diagnostic> all;
    all.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        all.push_back((*this)[i]);
    return all;
}

void PackedMessages::push_back(const Diagnostic &message)
{
    add(message.severity, message.file, message.line, message.message);
    setLastColumn(message.column);
}

void PackedMessages::add(Severity severity, std::string_view file, long line, std::string_view text)
{
    // Messages come in runs about one file.
    if (m_files.empty() || m_files.back() != file)
        m_files.emplace_back(file);
    m_texts.append(text);
    // The text must be appended first, since its end is read from the buffer's size: after "ab"
    // and "cde" the ends are 2 and 5. The column stays 0, unknown, until setLastColumn.
    m_entries.push_back({severity, static_cast<std::uint32_t>(m_files.size() - 1), line, 0, m_texts.size()});
}

void PackedMessages::appendToLast(std::string_view text, std::size_t limit)
{
    const std::size_t has = m_texts.size() - textBegin(m_entries.size() - 1);
    // With limit 10 and 8 bytes held, at most 2 more are taken; the min keeps the unsigned
    // subtraction from wrapping when the text is already over the limit.
    m_texts.append(text.substr(0, limit - std::min(has, limit)));
    m_entries.back().textEnd = m_texts.size();
}

void PackedMessages::reserveLike(const PackedMessages &other)
{
    m_entries.reserve(other.m_entries.size());
    m_texts.reserve(other.m_texts.size());
}

// Const for its callers, yet the first read of a batch rewrites it, so even two readers must not
// run at once.
std::vector<Diagnostic> &MessageStore::unpacked(std::size_t batch) const
{
    Batch &b = m_batches[batch];
    if (!b.packed.empty()) {
        b.messages = b.packed.unpack();
        b.packed = {};
    }
    return b.messages;
}

const Diagnostic &MessageStore::operator[](std::size_t index) const
{
    // The last batch that begins at or before the index holds its newest
    // state: every later batch began after it.
    const std::size_t b = static_cast<std::size_t>(std::upper_bound(m_firsts.begin(), m_firsts.end(), index) - m_firsts.begin()) - 1;
    // With batches beginning at 0, 5 and 8, index 6 falls in the second one, at position 1.
    return unpacked(b)[index - m_firsts[b]];
}

const Diagnostic &MessageStore::at(std::size_t index) const
{
    if (index < m_first || index >= m_size)
        throw std::out_of_range("no such message");
    return (*this)[index];
}

void MessageStore::push_back(Diagnostic message)
{
    if (m_batches.empty() || unpacked(m_batches.size() - 1).size() >= batchSize) {
        m_batches.emplace_back();
        m_firsts.push_back(m_size);
    }
    // The last batch always ends at the last message.
    unpacked(m_batches.size() - 1).push_back(std::move(message));
    ++m_size;
}

void MessageStore::append(std::size_t first, PackedMessages messages)
{
    if (messages.empty())
        return;
    // With 10 messages held, a batch from 8 needs at least 2; a shorter one would leave the last
    // batch ending before the last message.
    if (first > m_size || first + messages.size() < m_size)
        throw std::invalid_argument("a batch runs from at most the end to at least the end");
    // The size is read before the move below takes the messages away.
    m_size = first + messages.size();
    m_firsts.push_back(first);
    m_batches.push_back({std::move(messages), {}});
}

void MessageStore::dropBefore(std::size_t number)
{
    // The first number kept never goes back and never passes the end.
    m_first = std::max(m_first, std::min(number, m_size));
    // A batch holds the newest states up to where the next one begins.
    while (m_batches.size() > 1 && m_firsts[1] <= m_first) {
        m_batches.pop_front();
        m_firsts.pop_front();
    }
}

void FileRuns::add(std::size_t index, const std::string &file, long line)
{
    if (m_runs.empty() || m_runs.back().file != file || m_runs.back().messages.size() >= runSize)
        m_runs.push_back({file, {}});
    m_runs.back().messages.push_back({index, line});
}

void FileRuns::join(FileRuns more)
{
    m_runs.insert(m_runs.end(), std::make_move_iterator(more.m_runs.begin()),
                  std::make_move_iterator(more.m_runs.end()));
}

void FileRuns::dropBefore(std::size_t number)
{
    while (!m_runs.empty() && m_runs.front().messages.back().index < number)
        m_runs.pop_front();
    if (m_runs.empty())
        return;
    // The run that holds the first message kept: a bounded number of moves.
    std::vector<MessageAt> &messages = m_runs.front().messages;
    // The loop above left a run whose last message is kept, so this never empties it, and back()
    // stays valid for later calls.
    messages.erase(messages.begin(), std::lower_bound(messages.begin(), messages.end(), number,
                                                      [](const MessageAt &m, std::size_t n) { return m.index < n; }));
}

} // namespace kestova
