#include "commands/play_command.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "arguments.h"
#include "cli_error.h"
#include "io/sound_file.h"
#include "jack_session.h"
#include "module_processor.h"
#include "plugins/plugin_lookup.h"
#include "text/text_format.h"

namespace pxcli {
namespace {

constexpr double kMaxSeconds = 7 * 24 * 3600.0;

std::atomic<bool> interrupted{false};

void onInterrupt(int) { interrupted = true; }

// IN through libsndfile; rewinding opens it again.
class FileSource final : public pxlive::FrameSource {
public:
    explicit FileSource(std::string path)
        : m_path(std::move(path)), m_reader(std::make_unique<SoundReader>(m_path)) {}
    int32_t channels() const override { return m_reader->channels(); }
    size_t read(float* interleaved, size_t frames) override {
        return m_reader->read(interleaved, frames);
    }
    void rewind() override { m_reader = std::make_unique<SoundReader>(m_path); }
    int32_t rate() const { return m_reader->rate(); }

private:
    std::string m_path;
    std::unique_ptr<SoundReader> m_reader;
};

std::string percent(double share) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << share * 100.0 << " %";
    return text.str();
}

// The calls of one tally, or empty.
std::string callsOf(const pxrt::Tally& tally) {
    std::string text;
    for (const auto kind : {pxrt::CallKind::kAllocation, pxrt::CallKind::kLock,
                            pxrt::CallKind::kSleep, pxrt::CallKind::kIo}) {
        const std::string some = pxrt::describe(tally, kind);
        text += (text.empty() || some.empty() ? "" : ", ") + some;
    }
    return text;
}

// Lines "set PIN=VALUE" on standard input while the module plays, read without waiting:
// each becomes a command the callback applies at its next period.
class StdinCommands {
public:
    StdinCommands(const pxlive::ModuleProcessor& processor, pxlive::CommandQueue& queue)
        : m_processor(processor), m_queue(queue) {}

    void poll() {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        while (m_open && ::poll(&in, 1, 0) == 1) {
            char bytes[kChunk];
            const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
            if (got <= 0) {
                m_open = false;
                return;
            }
            m_pending.append(bytes, static_cast<size_t>(got));
            for (size_t end = m_pending.find('\n'); end != std::string::npos;
                 end = m_pending.find('\n')) {
                handle(m_pending.substr(0, end));
                m_pending.erase(0, end + 1);
            }
        }
    }

private:
    static constexpr size_t kChunk = 256;

    void handle(const std::string& line) {
        const std::string kSet = "set ";
        if (line.empty()) {
            return;
        }
        if (line.rfind(kSet, 0) != 0) {
            std::cerr << "pxhost play: \"" << line << "\" is not \"set PIN=VALUE\"\n";
            return;
        }
        try {
            if (!m_queue.push(m_processor.parseSetting(line.substr(kSet.size())))) {
                std::cerr << "pxhost play: too many commands waiting; \"" << line << "\" dropped\n";
            }
        } catch (const std::invalid_argument& error) {
            std::cerr << "pxhost play: " << error.what() << '\n';
        }
    }

    const pxlive::ModuleProcessor& m_processor;
    pxlive::CommandQueue& m_queue;
    std::string m_pending;
    bool m_open = true;
};

}  // namespace

const CommandUsage kPlayUsage{
    "play",
    "pxhost play PLUGIN MODULE [IN] [--set PIN=VALUE]... [--name NAME] [--connect] [--seconds S] "
    "[--loop] [--strict]",
    "play an audio module live through a JACK server",
    {{"set", "PIN=VALUE",
      "set a value input (by name or index) from the first period; repeatable. While the "
      "module plays, lines \"set PIN=VALUE\" on standard input set values at the next period"},
     {"name", "NAME", "the JACK client's name (default pxhost)"},
     {"connect", "",
      "connect the outputs to the system's playback ports, and the inputs to its capture "
      "ports when there is no IN"},
     {"seconds", "S", "stop after S seconds (default: at the end of IN, or Ctrl-C)"},
     {"loop", "", "play IN again from its start when it ends"},
     {"strict", "",
      "make any allocation, lock, sleep or I/O in the audio callback an error (exit 1)"}},
    "pxhost play matrixenc 0 in.wav --connect"};

int playCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kPlayUsage.options);
    if (args.positional().size() < 2 || args.positional().size() > 3) {
        throw UsageError(std::string("usage: ") + kPlayUsage.synopsis);
    }
    pxlive::SessionOptions options;
    if (const auto name = args.value("name")) {
        options.client_name = *name;
    }
    options.connect = args.flag("connect");
    options.loop = args.flag("loop");
    if (args.value("seconds")) {
        options.seconds = args.real("seconds", 0.0, 0.0, kMaxSeconds);
    }
    const auto plugin = loadPlugin(args.positional()[0]);
    const pxhost::ModuleInfo module = findModule(*plugin, args.positional()[1]);
    pxlive::ModuleProcessor processor(*plugin, module.index, module.name);
    std::unique_ptr<FileSource> source;
    if (args.positional().size() == 3) {
        source = std::make_unique<FileSource>(args.positional()[2]);
        const size_t inputs = processor.inputNames().size();
        if (static_cast<size_t>(source->channels()) != inputs) {
            throw CliError(args.positional()[2] + " has " +
                           counted(static_cast<size_t>(source->channels()), "channel", "channels") +
                           " but " + module.name + " has " +
                           counted(inputs, "audio input", "audio inputs"));
        }
    }
    pxlive::CommandQueue commands;
    for (const std::string& setting : args.values("set")) {
        try {
            commands.push(processor.parseSetting(setting));
        } catch (const std::invalid_argument& error) {
            throw UsageError(std::string("--set: ") + error.what());
        }
    }
    StdinCommands typed(processor, commands);
    std::signal(SIGINT, &onInterrupt);
    std::signal(SIGTERM, &onInterrupt);
    pxlive::SessionReport report;
    try {
        report = pxlive::runSession(processor, source.get(), options, interrupted, commands,
                                    [&typed] { typed.poll(); });
    } catch (const std::runtime_error& error) {
        throw CliError(error.what());
    }
    std::cout << "play: " << report.periods << " periods of " << report.period << " frames at "
              << report.sample_rate << " Hz, " << report.xruns << " xruns, " << report.underruns
              << " periods the reader had not filled\n"
              << "callback: median " << percent(report.median) << ", 99th percentile "
              << percent(report.p99) << ", worst " << percent(report.worst) << " of the period\n";
    bool any = false;
    for (const auto& [name, tally] : processor.moduleTallies()) {
        const std::string calls = callsOf(*tally);
        if (!calls.empty()) {
            std::cout << "real-time: " << name << " calls " << calls << " in the callback\n";
            any = true;
        }
    }
    if (const std::string calls = callsOf(report.host); !calls.empty()) {
        std::cout << "real-time: the host calls " << calls << " in the callback\n";
        any = true;
    }
    if (!pxrt::interposed()) {
        std::cout << "real-time: not watched in this build (a sanitizer takes the C library's "
                     "functions over)\n";
    } else if (!any) {
        std::cout << "real-time: nothing allocated, locked, slept or did I/O in the callback\n";
    }
    if (any && args.flag("strict")) {
        std::cerr << "pxhost: the audio callback broke the real-time rules (--strict)\n";
        return 1;
    }
    return 0;
}

}  // namespace pxcli
