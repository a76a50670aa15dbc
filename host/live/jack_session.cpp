#include "jack_session.h"

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "jack_status.h"
#include "module_crash.h"

namespace pxlive {
namespace {

// Periods of the largest period the ring buffer holds ahead, and the reader's stretch.
constexpr size_t kRingPeriods = 64;
constexpr size_t kReadFrames = 1024;
// The sample buffers are sized for this period once, so the audio callback never has to grow them;
// prepare() refuses a longer one.
constexpr size_t kLargestPeriod = 8192;
constexpr auto kPoll = std::chrono::milliseconds(5);
// Period sizes counted one by one; a server that changes its period more often than this
// has the rest counted together.
constexpr size_t kPeriodSizes = 16;
// How long after --seconds by the wall clock a run ends that the periods have not ended:
// a server's periods run late by a little, and a recording of the run needs them all.
constexpr auto kLateGrace = std::chrono::milliseconds(500);

double seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9; }

class Session {
public:
    // [ui]
    Session(BlockProcessor& processor, FrameSource* source, const SessionOptions& options)
        : m_processor(processor), m_source(source), m_options(options) {
        jack_status_t status{};
        m_client = jack_client_open(options.client_name.c_str(), JackNoStartServer, &status);
        if (m_client == nullptr) {
            throw std::runtime_error(clientRefusal(status, options.client_name));
        }
        m_rate = jack_get_sample_rate(m_client);
        m_period = jack_get_buffer_size(m_client);
        for (const std::string& name : processor.inputNames()) {
            m_in_ports.push_back(registerPort(name, JackPortIsInput));
        }
        for (const std::string& name : processor.outputNames()) {
            m_out_ports.push_back(registerPort(name, JackPortIsOutput));
        }
        m_channels = source != nullptr ? static_cast<size_t>(source->channels()) : 0;
        m_ring = jack_ringbuffer_create(kRingPeriods * kLargestPeriod *
                                        std::max<size_t>(1, m_channels) * sizeof(float));
        m_interleaved.resize(kLargestPeriod * std::max<size_t>(1, m_channels));
        m_file_channels.assign(m_channels, std::vector<float>(kLargestPeriod));
        m_in.resize(m_in_ports.size());
        m_out.resize(m_out_ports.size());
        prepare(m_rate, m_period);
        jack_set_thread_init_callback(m_client, &Session::onThreadStart, nullptr);
        jack_set_process_callback(m_client, &Session::onProcess, this);
        jack_set_xrun_callback(m_client, &Session::onXrun, this);
        jack_set_buffer_size_callback(m_client, &Session::onPeriod, this);
        jack_set_sample_rate_callback(m_client, &Session::onRate, this);
        jack_on_info_shutdown(m_client, &Session::onShutdown, this);
    }

    // [ui]
    ~Session() {
        if (m_reader.joinable()) {
            m_reader_stop = true;
            m_reader.join();
        }
        if (!m_abandoned) {
            jack_client_close(m_client);  // unregisters the ports
        }
        jack_ringbuffer_free(m_ring);
        m_processor.finish();
    }

    // [ui] Plays until the run ends, calling `idle` between polls.
    SessionReport run(const std::atomic<bool>& stop, const std::function<void()>& idle) {
        if (m_source != nullptr) {
            // Started before activation, so the ring begins to fill before the first period asks
            // for frames.
            m_reader = std::thread([this] { readAhead(); });
        }
        if (jack_activate(m_client) != 0) {
            throw std::runtime_error("the JACK server refused to start the client");
        }
        // JACK connects the ports of an active client only, so this has to follow jack_activate().
        if (m_options.connect) {
            connectToSystem();
        }
        std::optional<std::chrono::steady_clock::time_point> deadline;
        if (m_options.seconds) {
            deadline = std::chrono::steady_clock::now() + kLateGrace +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(*m_options.seconds));
        }
        auto last_period = std::chrono::steady_clock::now();
        uint64_t periods_seen = 0;
        while (!stop && !m_finished && !m_server_stopped &&
               (!deadline || std::chrono::steady_clock::now() < *deadline)) {
            idle();
            std::this_thread::sleep_for(kPoll);
            // The count carries no time of its own: the moment this loop sees it move stands for
            // the arrival of a period.
            if (const uint64_t periods = m_periods_played; periods != periods_seen) {
                periods_seen = periods;
                last_period = std::chrono::steady_clock::now();
            }
        }
        // A server that stopped, or sends no period any more (stopped by a debugger, a
        // signal), would never answer the deactivation: the client is left as it is.
        const auto two_periods = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(2.0 * m_period / std::max<jack_nframes_t>(1, m_rate)));
        // The longer of the two waits decides, so a slow server is not taken for a silent one.
        // 1024 frames at 48000 Hz make two periods of 43 ms, and 500 ms applies; 8192 frames at
        // 22050 Hz make 743 ms, and that applies.
        const bool silent = std::chrono::steady_clock::now() - last_period >=
                            std::max<std::chrono::steady_clock::duration>(kLateGrace, two_periods);
        // Once this is set, process() returns at once if a period does come, and the destructor
        // does not close the client.
        m_abandoned = m_server_stopped || silent;
        if (!m_abandoned) {
            jack_deactivate(m_client);
        }
        SessionReport report;
        report.frames = m_frames;
        for (const PeriodCount& size : m_sizes) {
            // A count of 0 marks a place that no period size has taken.
            if (size.periods > 0) {
                report.periods.push_back(size);
            }
        }
        report.other_periods = m_other_periods;
        report.sample_rate = m_rate;
        report.xruns = m_xruns;
        report.underruns = m_underruns;
        report.median = m_timing.percentile(0.5);
        report.p99 = m_timing.percentile(0.99);
        report.worst = m_timing.worst();
        report.host = m_host_tally;
        report.server_stopped = m_server_stopped;
        // A stopped server is silent as well, so it is reported as stopped only.
        report.server_silent = silent && !m_server_stopped;
        return report;
    }

private:
    // [ui]
    jack_port_t* registerPort(const std::string& name, unsigned long flags) {
        jack_port_t* port =
            jack_port_register(m_client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);
        if (port == nullptr) {
            throw std::runtime_error("the JACK server refused the port " + name);
        }
        return port;
    }

    // [before open]
    void prepare(jack_nframes_t rate, jack_nframes_t period) {
        // Tested before anything is stored or the processor is told, because the interleaved and
        // channel buffers hold no more frames than this.
        if (period > kLargestPeriod) {
            throw std::runtime_error("the server's period of " + std::to_string(period) +
                                     " frames is longer than " + std::to_string(kLargestPeriod));
        }
        m_rate = rate;
        m_period = period;
        m_processor.prepare(static_cast<float>(rate), static_cast<int32_t>(period));
    }

    // [ui]
    void connectToSystem() {
        const auto connect = [this](const std::vector<jack_port_t*>& ours, unsigned long flags,
                                    bool out) {
            const char** theirs = jack_get_ports(m_client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                                 JackPortIsPhysical | flags);
            // Ports are paired by position until either list ends, and the rest stay unconnected.
            // The list ends with a null pointer and is itself null when nothing matches. A
            // connection that fails does not stop the run.
            for (size_t k = 0; theirs != nullptr && k < ours.size() && theirs[k] != nullptr; ++k) {
                const char* mine = jack_port_name(ours[k]);
                jack_connect(m_client, out ? mine : theirs[k], out ? theirs[k] : mine);
            }
            jack_free(theirs);
        };
        // The directions are the server's: a playback port takes sound in, so our outputs go to
        // physical ports flagged as inputs. With a source, our input ports are left alone, since
        // the ring supplies the samples.
        connect(m_out_ports, JackPortIsInput, true);
        if (m_source == nullptr) {
            connect(m_in_ports, JackPortIsOutput, false);
        }
    }

    // [any] (the reader thread) Keeps the ring buffer full; the only thread that touches the file.
    void readAhead() {
        std::vector<float> frames(kReadFrames * m_channels);
        const size_t frame_bytes = m_channels * sizeof(float);
        while (!m_reader_stop) {
            if (jack_ringbuffer_write_space(m_ring) < kReadFrames * frame_bytes) {
                std::this_thread::sleep_for(kPoll);
                continue;
            }
            size_t got = m_source->read(frames.data(), kReadFrames);
            if (got == 0 && m_options.loop && m_source->rewind()) {
                got = m_source->read(frames.data(), kReadFrames);
            }
            if (got == 0) {
                m_source_done = true;
                return;
            }
            jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(frames.data()),
                                  got * frame_bytes);
        }
    }

    // [audio] The server's process thread gets a signal stack of its own before it calls any
    // module, so a module that overflows its stack there is reported as any crash.
    static void onThreadStart(void*) { static thread_local const pxhost::CrashStack stack; }

    // [audio]
    static int onProcess(jack_nframes_t frames, void* self) {
        static_cast<Session*>(self)->process(frames);
        // JACK drops a client whose process callback returns anything but 0.
        return 0;
    }
    // [any] (a thread of libjack's)
    static int onXrun(void* self) {
        ++static_cast<Session*>(self)->m_xruns;
        return 0;
    }
    // [before open] (a thread of libjack's, while no period plays)
    static int onPeriod(jack_nframes_t period, void* self) {
        // The server tells its period on activation too: only a change makes the
        // processor anew.
        auto* session = static_cast<Session*>(self);
        if (period != session->m_period) {
            session->prepare(session->m_rate, period);
        }
        return 0;
    }
    // [any] (a thread of libjack's) The server has gone: no period comes any more.
    static void onShutdown(jack_status_t, const char*, void* self) {
        static_cast<Session*>(self)->m_server_stopped = true;
    }
    // [before open] (a thread of libjack's, while no period plays)
    static int onRate(jack_nframes_t rate, void* self) {
        auto* session = static_cast<Session*>(self);
        if (rate != session->m_rate) {
            session->prepare(rate, session->m_period);
        }
        return 0;
    }

    // [audio] One period.
    void process(jack_nframes_t frames) {
        if (m_abandoned) {
            return;
        }
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const pxrt::Watching watching(&m_host_tally);
        for (size_t k = 0; k < m_out_ports.size(); ++k) {
            m_out[k] = static_cast<float*>(jack_port_get_buffer(m_out_ports[k], frames));
        }
        if (m_source != nullptr) {
            takeFromRing(frames);
        } else {
            for (size_t k = 0; k < m_in_ports.size(); ++k) {
                m_in[k] = static_cast<const float*>(jack_port_get_buffer(m_in_ports[k], frames));
            }
        }
        m_processor.process(m_in.data(), m_out.data(), static_cast<int32_t>(frames));
        m_frames += frames;
        countPeriod(frames);
        m_periods_played.fetch_add(1, std::memory_order_relaxed);
        if (m_options.seconds && static_cast<double>(m_frames) >= *m_options.seconds * m_rate) {
            m_finished = true;
        }
        timespec end{};
        clock_gettime(CLOCK_MONOTONIC, &end);
        m_timing.add((seconds(end) - seconds(start)) * m_rate / frames);
    }

    // [audio] Without allocating: the sizes have fixed places.
    void countPeriod(jack_nframes_t frames) {
        // Places are taken in order and never given up, so the first empty one means the size is
        // new. Periods of 1024, 1024 and 512 give 1024 twice and 512 once; a 17th size falls
        // through to the shared count.
        for (PeriodCount& size : m_sizes) {
            if (size.periods == 0) {
                size.frames = frames;
            }
            if (size.frames == frames) {
                ++size.periods;
                return;
            }
        }
        ++m_other_periods;
    }

    // [audio] A period of IN's channels from the ring buffer; silence where the reader has
    // not caught up or IN has ended.
    void takeFromRing(jack_nframes_t frames) {
        const size_t frame_bytes = m_channels * sizeof(float);
        // Read before the ring's fill. If it is true, all the frames are already there and a short
        // take is the real end. The other way round, a last write between the two reads would be
        // lost as if IN had ended.
        const bool done = m_source_done;
        const size_t ready = jack_ringbuffer_read_space(m_ring) / frame_bytes;
        const size_t taken = std::min<size_t>(ready, frames);
        jack_ringbuffer_read(m_ring, reinterpret_cast<char*>(m_interleaved.data()),
                             taken * frame_bytes);
        for (size_t c = 0; c < m_channels; ++c) {
            float* channel = m_file_channels[c].data();
            for (size_t i = 0; i < frames; ++i) {
                // Frame i of channel c lies at i * m_channels + c, so in stereo frame 3 of the
                // second channel is sample 7.
                channel[i] = i < taken ? m_interleaved[i * m_channels + c] : 0.0f;
            }
        }
        for (size_t k = 0; k < m_in.size(); ++k) {
            // Inputs beyond the source's channels repeat its last one, so a mono source feeds
            // every input. The source must have at least one channel.
            m_in[k] = m_file_channels[std::min(k, m_channels - 1)].data();
        }
        if (taken < frames) {
            // Running short after the source is done ends the run; before that it counts as one
            // underrun, however many frames are missing.
            if (done) {
                m_finished = true;
            } else {
                ++m_underruns;
            }
        }
    }

    BlockProcessor& m_processor;
    FrameSource* m_source;
    SessionOptions m_options;
    jack_client_t* m_client = nullptr;
    jack_ringbuffer_t* m_ring = nullptr;
    std::vector<jack_port_t*> m_in_ports;
    std::vector<jack_port_t*> m_out_ports;
    std::vector<const float*> m_in;
    std::vector<float*> m_out;
    size_t m_channels = 0;
    std::vector<float> m_interleaved;
    std::vector<std::vector<float>> m_file_channels;
    jack_nframes_t m_rate = 0;
    jack_nframes_t m_period = 0;
    uint64_t m_frames = 0;
    std::array<PeriodCount, kPeriodSizes> m_sizes{};
    uint64_t m_other_periods = 0;
    std::thread m_reader;
    std::atomic<bool> m_reader_stop{false};
    std::atomic<bool> m_source_done{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_server_stopped{false};
    std::atomic<bool> m_abandoned{false};
    // Relaxed order is enough, as the main loop only looks for a change and reads no other data on
    // the strength of it.
    std::atomic<uint64_t> m_periods_played{0};
    std::atomic<uint64_t> m_xruns{0};
    uint64_t m_underruns = 0;
    CallbackTiming m_timing;
    pxrt::Tally m_host_tally;
};

void quiet(const char*) {}

}  // namespace

SessionReport runSession(BlockProcessor& processor, FrameSource* source,
                         const SessionOptions& options, const std::atomic<bool>& stop,
                         const std::function<void()>& idle) {
    // libjack prints its attempts to reach a server; the command says what matters.
    jack_set_error_function(&quiet);
    jack_set_info_function(&quiet);
    Session session(processor, source, options);
    return session.run(stop, idle);
}

}  // namespace pxlive
