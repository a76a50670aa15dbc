/*
 * Runs the audio engine for a caller on the user-interface thread, either directly in the call or
 * on a thread of its own. Both drivers offer the same steps and end the same way: the stream is
 * finished first, then the graph is closed. The threaded one passes its work through a few fields
 * under one lock and one condition variable that serves both directions. Its caller waits until a
 * request is done, so the two threads take turns.
 */
#include "engine/audio_driver.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "module_crash.h"

namespace pxcli {
namespace {

class InlineDriver : public AudioDriver {
public:
    InlineDriver(PatchStream& stream, AudioGraph& graph) : m_stream(stream), m_graph(graph) {}
    void advanceTo(uint64_t sample) override {
        m_graph.roles().check(pxhost::ThreadRole::kUi, "AudioDriver::advanceTo");
        m_stream.advanceTo(sample);
    }
    void deliverNow() override {
        m_graph.roles().check(pxhost::ThreadRole::kUi, "AudioDriver::deliverNow");
        // A run of zero frames takes the waiting pin values and lets the modules react without
        // moving the position.
        m_graph.run(0);
    }
    void finish() override {
        m_graph.roles().check(pxhost::ThreadRole::kUi, "AudioDriver::finish");
        m_stream.finish();
        m_graph.close();
    }

private:
    PatchStream& m_stream;
    AudioGraph& m_graph;
};

// The audio thread makes every call to the audio sides after they opened: it plays
// toward the target the user-interface thread sets, and delivers when asked; the target,
// what was reached, the requests and the error are the host's data between the two,
// always under the lock.
class ThreadedDriver : public AudioDriver {
public:
    ThreadedDriver(PatchStream& stream, AudioGraph& graph)
        : m_stream(stream), m_graph(graph), m_thread([this] { loop(); }) {
        m_graph.roles().setLockstep(true);
    }

    ~ThreadedDriver() override {
        // After finish() the thread has been joined and nothing is left to do. Otherwise, as when
        // an exception unwinds the caller, the thread must be stopped here: destroying a joinable
        // std::thread ends the program.
        if (m_thread.joinable()) {
            stop(Request::kAbort);
        }
    }

    void advanceTo(uint64_t sample) override {
        m_graph.roles().check(pxhost::ThreadRole::kUi, "AudioDriver::advanceTo");
        std::unique_lock<std::mutex> hold(m_lock);
        // The target never moves back; an earlier sample leaves it as it is, and the wait returns
        // at once.
        m_target = std::max(m_target, sample);
        m_changed.notify_all();
        waitIdle(hold);
    }

    void deliverNow() override {
        m_graph.roles().check(pxhost::ThreadRole::kUi, "AudioDriver::deliverNow");
        std::unique_lock<std::mutex> hold(m_lock);
        m_deliver = true;
        m_changed.notify_all();
        waitIdle(hold);
    }

    void finish() override {
        m_graph.roles().check(pxhost::ThreadRole::kUi, "AudioDriver::finish");
        stop(Request::kFinish);
        if (m_error) {
            std::rethrow_exception(m_error);
        }
    }

private:
    enum class Request { kNone, kFinish, kAbort };

    void waitIdle(std::unique_lock<std::mutex>& hold) {
        // The error is part of the condition because a failed engine no longer reaches its target,
        // and the caller would wait forever. The error is kept, so later calls throw it again.
        m_changed.wait(hold, [this] { return (m_reached >= m_target && !m_deliver) || m_error; });
        if (m_error) {
            std::rethrow_exception(m_error);
        }
    }

    void stop(Request request) {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_request = request;
            m_changed.notify_all();
        }
        // The join comes first: the audio role may be released only when its thread has ended. It
        // also lets finish() read m_error without the lock.
        m_thread.join();
        m_graph.roles().unbindAudio();
    }

    // [audio]
    void loop() {
        m_graph.roles().bindAudio();
        const pxhost::CrashStack crash_stack;
        try {
            for (;;) {
                uint64_t goal = 0;
                bool deliver = false;
                {
                    std::unique_lock<std::mutex> hold(m_lock);
                    m_changed.wait(hold, [this] {
                        return m_target > m_reached || m_deliver || m_request != Request::kNone;
                    });
                    // An abort leaves at once, without finishing the stream or closing the graph.
                    if (m_request == Request::kAbort) {
                        return;
                    }
                    // Playing goes before delivering. With a target of 512, 256 reached and a
                    // delivery asked, this round plays to 512 and the next one delivers.
                    deliver = m_deliver && m_reached >= m_target;
                    // With nothing to play or deliver and no abort, only a finish request can have
                    // ended the wait.
                    if (!deliver && m_target <= m_reached) {
                        break;  // finishing
                    }
                    goal = m_target;
                }
                // The engine works without the lock, which is why the goal was copied above.
                if (deliver) {
                    m_graph.run(0);
                } else {
                    m_stream.advanceTo(goal);
                }
                const std::lock_guard<std::mutex> hold(m_lock);
                if (deliver) {
                    m_deliver = false;
                } else {
                    // Records the goal that was played, not m_target, which may have moved on
                    // meanwhile.
                    m_reached = goal;
                }
                m_changed.notify_all();
            }
            m_stream.finish();
            m_graph.close();
        } catch (...) {
            // An exception must not leave the thread function, which would end the program, so it
            // is stored for the user-interface thread.
            const std::lock_guard<std::mutex> hold(m_lock);
            m_error = std::current_exception();
            m_changed.notify_all();
        }
    }

    PatchStream& m_stream;
    AudioGraph& m_graph;
    std::mutex m_lock;
    std::condition_variable m_changed;
    uint64_t m_target = 0;
    uint64_t m_reached = 0;
    bool m_deliver = false;
    Request m_request = Request::kNone;
    std::exception_ptr m_error;
    // Declared last, so that it is initialized last: the thread starts in the constructor and uses
    // the fields above at once.
    std::thread m_thread;
};

}  // namespace

std::unique_ptr<AudioDriver> AudioDriver::make(PatchStream& stream, AudioGraph& graph,
                                               bool threads) {
    if (threads) {
        return std::make_unique<ThreadedDriver>(stream, graph);
    }
    return std::make_unique<InlineDriver>(stream, graph);
}

}  // namespace pxcli
