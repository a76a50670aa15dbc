#include "engine/audio_driver.h"

#include <algorithm>

namespace pxcli {
namespace {

class InlineDriver : public AudioDriver {
public:
    InlineDriver(PatchStream& stream, AudioGraph& graph) : m_stream(stream), m_graph(graph) {}
    void advanceTo(uint64_t sample) override { m_stream.advanceTo(sample); }
    void deliverNow() override { m_graph.run(0); }
    void sync() override {}
    void finish() override { m_stream.finish(); }

private:
    PatchStream& m_stream;
    AudioGraph& m_graph;
};

// The audio thread plays a block at a time toward the target the user-interface thread
// sets; the target, what was reached and the end are the host's data between the two.
class ThreadedDriver : public AudioDriver {
public:
    explicit ThreadedDriver(PatchStream& stream) : m_stream(stream), m_thread([this] { loop(); }) {}

    ~ThreadedDriver() override {
        if (m_thread.joinable()) {
            stop();
        }
    }

    void advanceTo(uint64_t sample) override {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_target = std::max(m_target, sample);
        m_changed.notify_all();
    }

    void deliverNow() override {}

    void sync() override {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_reached >= m_target || m_error; });
    }

    void finish() override {
        stop();
        if (m_error) {
            std::rethrow_exception(m_error);
        }
    }

private:
    // Blocks are played in stretches this long, so values sent from the user interface
    // reach the engine between them.
    static constexpr uint64_t kStretch = 4096;

    void stop() {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_finish = true;
            m_changed.notify_all();
        }
        m_thread.join();
    }

    void loop() {
        try {
            for (;;) {
                uint64_t goal = 0;
                {
                    std::unique_lock<std::mutex> hold(m_lock);
                    m_changed.wait(hold, [this] { return m_target > m_reached || m_finish; });
                    if (m_target <= m_reached) {
                        break;
                    }
                    goal = std::min(m_target, m_reached + kStretch);
                }
                m_stream.advanceTo(goal);
                const std::lock_guard<std::mutex> hold(m_lock);
                m_reached = goal;
                m_changed.notify_all();
            }
            m_stream.finish();
        } catch (...) {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_error = std::current_exception();
            m_changed.notify_all();
        }
    }

    PatchStream& m_stream;
    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_target = 0;
    uint64_t m_reached = 0;
    bool m_finish = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

}  // namespace

std::unique_ptr<AudioDriver> AudioDriver::make(PatchStream& stream, AudioGraph& graph,
                                               bool threads) {
    if (threads) {
        return std::make_unique<ThreadedDriver>(stream);
    }
    return std::make_unique<InlineDriver>(stream, graph);
}

}  // namespace pxcli
