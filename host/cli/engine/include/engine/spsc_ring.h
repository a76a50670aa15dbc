// A ring of fixed room between exactly one writing thread and one reading thread: neither
// ever waits, locks or allocates; the room is taken when the ring is made.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pxcli {

template <typename T>
class SpscRing {
public:
    // [before open] Room for `room` items (at least one).
    explicit SpscRing(size_t room)
        : m_slots(room < 1 ? 2 : room + 1), m_items(std::make_unique<T[]>(m_slots)) {}

    // [the writing thread] False, and counted, when full.
    bool push(const T& item) {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        const size_t next = tail + 1 == m_slots ? 0 : tail + 1;
        if (next == m_head.load(std::memory_order_acquire)) {
            m_overflows.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        m_items[tail] = item;
        m_tail.store(next, std::memory_order_release);
        return true;
    }

    // [the reading thread] The oldest item; false when empty.
    bool pop(T& item) {
        const size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) {
            return false;
        }
        item = m_items[head];
        m_head.store(head + 1 == m_slots ? 0 : head + 1, std::memory_order_release);
        return true;
    }

    // [any] Items refused for want of room, so far.
    uint64_t overflows() const { return m_overflows.load(std::memory_order_relaxed); }
    size_t room() const { return m_slots - 1; }

private:
    const size_t m_slots;  // one stays empty, telling a full ring from an empty one
    std::unique_ptr<T[]> m_items;
    std::atomic<size_t> m_head{0};
    std::atomic<size_t> m_tail{0};
    std::atomic<uint64_t> m_overflows{0};
};

}  // namespace pxcli
