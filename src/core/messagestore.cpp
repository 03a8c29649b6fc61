#include "messagestore.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace kestova {

const Diagnostic &MessageStore::operator[](std::size_t index) const
{
    // The last batch that begins at or before the index holds its newest
    // state: every later batch began after it.
    const std::size_t b = static_cast<std::size_t>(std::upper_bound(m_firsts.begin(), m_firsts.end(), index) - m_firsts.begin()) - 1;
    return m_batches[b][index - m_firsts[b]];
}

const Diagnostic &MessageStore::at(std::size_t index) const
{
    if (index >= m_size)
        throw std::out_of_range("no such message");
    return (*this)[index];
}

void MessageStore::push_back(Diagnostic message)
{
    if (m_batches.empty()) {
        m_batches.emplace_back();
        m_firsts.push_back(0);
    }
    // The last batch always ends at the last message.
    m_batches.back().push_back(std::move(message));
    ++m_size;
}

void MessageStore::append(std::size_t first, std::vector<Diagnostic> messages)
{
    if (messages.empty())
        return;
    if (first > m_size || first + messages.size() < m_size)
        throw std::invalid_argument("a batch runs from at most the end to at least the end");
    m_size = first + messages.size();
    m_firsts.push_back(first);
    m_batches.push_back(std::move(messages));
}

void FileRuns::add(std::size_t index, const std::string &file, long line)
{
    // Only the last run is compared, so a file that comes back after another one gets a second
    // run.
    if (m_runs.empty() || m_runs.back().file != file)
        m_runs.push_back({file, {}});
    m_runs.back().messages.push_back({index, line});
}

void FileRuns::join(FileRuns more)
{
    m_runs.insert(m_runs.end(), std::make_move_iterator(more.m_runs.begin()),
                  std::make_move_iterator(more.m_runs.end()));
}

} // namespace kestova
