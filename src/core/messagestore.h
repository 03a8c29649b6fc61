#pragma once
#include "diagnostic.h"

#include <cstddef>
#include <vector>

namespace kestova {

// Messages numbered in the order they came, kept in the batches they came
// in: a batch parsed on another thread joins as it is, so thousands of
// messages are not moved one by one on the thread that shows them. A batch
// may begin with newer states of messages already held (a message grows as
// its further lines arrive); the newest state is the one seen.
class MessageStore {
public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const Diagnostic &operator[](std::size_t index) const;
    // Throws std::out_of_range past the end.
    const Diagnostic &at(std::size_t index) const;

    void push_back(Diagnostic message);
    // The messages numbered from `first` on, up to the last held or beyond
    // it; throws std::invalid_argument for any other batch.
    void append(std::size_t first, std::vector<Diagnostic> messages);

    // Calls f(index, message) for each message in order.
    template <typename F>
    void forEach(F f) const
    {
        for (std::size_t b = 0; b < m_batches.size(); ++b) {
            const std::size_t end = b + 1 < m_batches.size() ? m_firsts[b + 1] : m_size;
            for (std::size_t index = m_firsts[b]; index < end; ++index)
                f(index, m_batches[b][index - m_firsts[b]]);
        }
    }

private:
    std::vector<std::vector<Diagnostic>> m_batches;
    std::vector<std::size_t> m_firsts; // per batch, the number of its first message
    std::size_t m_size = 0;
};

} // namespace kestova
