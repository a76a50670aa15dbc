// Commands from the main thread to the audio callback: a single-producer, single-consumer
// ring of fixed room, lock-free, so the callback takes them at its next period without
// waiting or allocating.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace pxlive {

// A new value for a value input (or an unwired audio input's constant, in a patch), in the
// pin's 32-bit representation.
struct ValueCommand {
    int32_t pin = 0;
    int32_t bits = 0;
    int32_t module = 0;  // in a patch, the module's position; 0 for one module
};

class CommandQueue {
public:
    static constexpr size_t kRoom = 256;

    // [main thread] False when the queue is full (the callback has not run for a while).
    bool push(const ValueCommand& command) {
        const size_t tail = m_tail.load(std::memory_order_relaxed);
        const size_t next = (tail + 1) % kRoom;
        if (next == m_head.load(std::memory_order_acquire)) {
            return false;
        }
        m_commands[tail] = command;
        m_tail.store(next, std::memory_order_release);
        return true;
    }

    // [audio] The oldest command, if any.
    bool pop(ValueCommand& command) {
        const size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) {
            return false;
        }
        command = m_commands[head];
        m_head.store((head + 1) % kRoom, std::memory_order_release);
        return true;
    }

private:
    std::array<ValueCommand, kRoom> m_commands{};
    std::atomic<size_t> m_head{0};
    std::atomic<size_t> m_tail{0};
};

}  // namespace pxlive
