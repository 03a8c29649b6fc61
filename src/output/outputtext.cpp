#include "output/outputtext.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace kestova {

namespace {

std::size_t pageSize()
{
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t pageFloor(std::size_t bytes) { return bytes / pageSize() * pageSize(); }
std::size_t pageCeil(std::size_t bytes) { return pageFloor(bytes + pageSize() - 1); }

// Dropped pages are given back in steps of this much, not one by one.
constexpr std::size_t releaseStep = std::size_t(1) << 20;

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

} // namespace

OutputText::~OutputText()
{
    if (m_map)
        ::munmap(m_map, m_capacity);
}

// Pages of their own, so that growing moves the mapping and never the
// bytes, whatever the allocator would do with a block of that size.
void OutputText::reserve(std::size_t bytes)
{
    if (m_end - m_base + bytes <= m_capacity)
        return;
    // From the page that holds the first byte kept: the pages before it
    // hold dropped output only.
    const std::size_t keepFrom = pageFloor(m_first - m_base);
    const std::size_t wanted = m_end - m_base - keepFrom + bytes;
    const std::size_t capacity =
        pageCeil(keepFrom == 0 ? std::max({wanted, m_capacity * 2, std::size_t{64} << 10})
                               : std::max(m_capacity, 2 * wanted));
    void *data;
    if (!m_map)
        data = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    else
        data = ::mremap(m_map + keepFrom, m_capacity - keepFrom, capacity, MREMAP_MAYMOVE);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    if (keepFrom > 0)
        ::munmap(m_map, keepFrom);
    m_map = static_cast<char *>(data);
    m_capacity = capacity;
    m_base += keepFrom;
    m_released = std::max(m_released, m_base);
}

void OutputText::append(std::string_view bytes, bool error)
{
    if (bytes.empty())
        return;
    reserve(bytes.size());
    const std::size_t from = m_end, lines = m_starts.size(), lastStart = m_starts.back(), runs = m_errors.size();
    const std::size_t lastRunEnd = runs ? m_errors.back().second : 0;
    std::memcpy(at(from), bytes.data(), bytes.size());
    m_end += bytes.size();
    try {
        index(from, error);
    } catch (...) {
        // As it was: the index grows in steps that may fail.
        m_end = from;
        m_starts.resize(lines);
        m_starts.back() = lastStart;
        m_errors.resize(runs);
        if (runs)
            m_errors.back().second = lastRunEnd;
        throw;
    }
    for (std::size_t line = m_firstLine + lines - 1; line < lineCount(); ++line)
        noteLongest(line);
    if (held() > m_limit)
        dropOldest();
}

void OutputText::index(std::size_t from, bool error)
{
    const auto byte = [this](std::size_t offset) { return *at(offset); };
    if (!std::memchr(at(from), '\r', m_end - from)) {
        // The common case: LF alone, found at memchr's speed. An LF right
        // after a CR of the last piece completes that break.
        std::size_t offset = from;
        if (from > m_first && byte(from - 1) == '\r' && byte(from) == '\n')
            m_starts.back() = ++offset;
        for (const char *p; offset < m_end && (p = static_cast<const char *>(std::memchr(at(offset), '\n', m_end - offset)));) {
            offset += static_cast<std::size_t>(p - at(offset)) + 1;
            m_starts.push_back(offset);
        }
    } else {
        for (std::size_t offset = from; offset < m_end; ++offset) {
            if (byte(offset) == '\n' && offset > m_first && byte(offset - 1) == '\r')
                m_starts.back() = offset + 1; // the LF of a CR LF
            else if (byte(offset) == '\n' || byte(offset) == '\r')
                m_starts.push_back(offset + 1);
        }
    }
    if (error) {
        if (!m_errors.empty() && m_errors.back().second == from)
            m_errors.back().second = m_end;
        else
            m_errors.emplace_back(from, m_end);
    }
}

std::size_t OutputText::held() const
{
    return m_end - m_first + m_starts.size() * sizeof(std::size_t) +
           m_errors.size() * sizeof(std::pair<std::size_t, std::size_t>);
}

void OutputText::dropOldest()
{
    while (held() > m_limit && m_starts.size() > 1) {
        m_starts.pop_front();
        ++m_firstLine;
        m_first = m_starts.front();
    }
    // One line alone is too long: its end is kept, from a character's start.
    if (const std::size_t over = held(); over > m_limit) {
        m_first = std::min(m_end, m_first + (over - m_limit));
        while (m_first < m_end && continuation(*at(m_first)))
            ++m_first;
    }
    while (!m_errors.empty() && m_errors.front().second <= m_first)
        m_errors.pop_front();
    if (!m_errors.empty())
        m_errors.front().first = std::max(m_errors.front().first, m_first);
    if (const std::size_t upTo = m_base + pageFloor(m_first - m_base); upTo >= m_released + releaseStep) {
        ::madvise(at(m_released), upTo - m_released, MADV_DONTNEED);
        m_released = upTo;
    }
}

void OutputText::noteLongest(std::size_t line)
{
    m_longest = std::max(m_longest, this->line(line).size());
}

std::string_view OutputText::between(std::size_t from, std::size_t to) const
{
    from = std::clamp(from, m_first, m_end);
    to = std::clamp(to, from, m_end);
    return {at(from), to - from};
}

std::size_t OutputText::lineStart(std::size_t line) const
{
    return std::max(m_starts[line - m_firstLine], m_first);
}

std::string_view OutputText::line(std::size_t line) const
{
    const std::size_t start = lineStart(line);
    std::size_t end = line + 1 < lineCount() ? m_starts[line + 1 - m_firstLine] : m_end;
    if (end > start && *at(end - 1) == '\n')
        --end;
    if (end > start && *at(end - 1) == '\r')
        --end;
    return {at(start), end - start};
}

std::size_t OutputText::lineAt(std::size_t offset) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), offset);
    return m_firstLine + static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - m_starts.begin() - 1, 0));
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
