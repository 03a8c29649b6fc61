#include "output/outputtext.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace kestova {

OutputText::~OutputText()
{
    if (m_data)
        ::munmap(m_data, m_capacity);
}

// Pages of their own, so that growing moves the mapping and never the
// bytes, whatever the allocator would do with a block of that size.
void OutputText::reserve(std::size_t bytes)
{
    if (bytes <= m_capacity)
        return;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t capacity = std::max({bytes, m_capacity * 2, std::size_t{64} << 10});
    capacity = (capacity + page - 1) / page * page;
    void *data = m_data ? ::mremap(m_data, m_capacity, capacity, MREMAP_MAYMOVE)
                        : ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    m_data = static_cast<char *>(data);
    m_capacity = capacity;
}

void OutputText::append(std::string_view bytes, bool error)
{
    if (bytes.empty())
        return;
    reserve(m_size + bytes.size());
    m_starts.reserve(m_starts.size() + 1); // the one push that can't be undone below
    const std::size_t from = m_size, lastLine = m_starts.size() - 1;
    std::memcpy(m_data + from, bytes.data(), bytes.size());
    m_size += bytes.size();

    const char *const text = m_data;
    if (!std::memchr(text + from, '\r', bytes.size())) {
        // The common case: LF alone, found at memchr's speed. An LF right
        // after a CR of the last piece completes that break.
        std::size_t at = from;
        if (from > 0 && text[from - 1] == '\r' && text[from] == '\n')
            m_starts.back() = ++at;
        for (const char *p; at < m_size && (p = static_cast<const char *>(std::memchr(text + at, '\n', m_size - at)));) {
            at = static_cast<std::size_t>(p - text) + 1;
            m_starts.push_back(at);
        }
    } else {
        for (std::size_t at = from; at < m_size; ++at) {
            if (text[at] == '\n' && at > 0 && text[at - 1] == '\r')
                m_starts.back() = at + 1; // the LF of a CR LF
            else if (text[at] == '\n' || text[at] == '\r')
                m_starts.push_back(at + 1);
        }
    }
    for (std::size_t line = lastLine; line < m_starts.size(); ++line)
        noteLongest(line);

    if (error) {
        if (!m_errors.empty() && m_errors.back().second == from)
            m_errors.back().second = m_size;
        else
            m_errors.emplace_back(from, m_size);
    }
}

void OutputText::noteLongest(std::size_t line)
{
    m_longest = std::max(m_longest, this->line(line).size());
}

std::string_view OutputText::line(std::size_t line) const
{
    const std::size_t start = m_starts[line];
    std::size_t end = line + 1 < m_starts.size() ? m_starts[line + 1] : m_size;
    if (end > start && m_data[end - 1] == '\n')
        --end;
    if (end > start && m_data[end - 1] == '\r')
        --end;
    return {m_data + start, end - start};
}

std::size_t OutputText::lineAt(std::size_t offset) const
{
    return static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), offset) - m_starts.begin()) - 1;
}

std::vector<std::pair<std::size_t, std::size_t>> OutputText::errorRuns(std::size_t from, std::size_t to) const
{
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    auto run = std::upper_bound(m_errors.begin(), m_errors.end(), from,
                                [](std::size_t offset, const auto &r) { return offset < r.second; });
    for (; run != m_errors.end() && run->first < to; ++run)
        runs.emplace_back(std::max(run->first, from), std::min(run->second, to));
    return runs;
}

} // namespace kestova
