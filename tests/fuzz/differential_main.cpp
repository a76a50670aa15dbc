// fuzz_differential: plays fuzz inputs through two builds of one plug-in, the native library
// and the shipped Windows file (through the host's PE loader), and compares what each shows
// after every action (session_trace.h): output samples, bound members, calls to the host
// and answers, bit for bit, and the promises each keeps. First every input of the corpus
// folders, then inputs made from them by random changes, until the time is spent.
//
// A difference is a finding: its input is saved in FINDINGS as <name>-difference-<n> and
// the program ends with status 1. The input being played is kept as <name>-current until
// it has passed both builds, so a crash or hang (the caller's time-out) leaves it behind.
//
// Usage: fuzz_differential NAME NATIVE WINDOWS SECONDS SEED FINDINGS CORPUS...
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host_clock.h"
#include "host_session.h"
#include "plugin_library.h"
#include "session_trace.h"

namespace {

namespace fs = std::filesystem;
using Input = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kArguments = 7;
constexpr size_t kMaxInputBytes = 4096;
constexpr uint32_t kMaxChanges = 16;
constexpr int kExitUsage = 2;

std::unique_ptr<pxhost::PluginLibrary> load(const std::string& path) {
    std::string error;
    auto library = pxhost::PluginLibrary::load(path, &error);
    if (!library) {
        std::fprintf(stderr, "fuzz_differential: %s: %s\n", path.c_str(), error.c_str());
        std::exit(kExitUsage);
    }
    return library;
}

Input readInput(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeInput(const fs::path& path, const Input& input) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()),
               static_cast<std::streamsize>(input.size()));
}

struct Played {
    std::vector<std::string> broken;
    pxfuzz::SessionTrace trace;
};

Played play(const pxhost::PluginLibrary& plugin, const Input& input) {
    const int32_t clock = pxhost::HostClock::now();
    Played played;
    played.broken = pxfuzz::playSession(plugin, input, &played.trace);
    pxhost::HostClock::set(clock);
    return played;
}

// The first action after which the builds differ, or -1 when they agree throughout.
int64_t firstDifference(const Played& native, const Played& windows) {
    const auto& a = native.trace.steps();
    const auto& b = windows.trace.steps();
    const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (at != a.end() || a.size() != b.size()) {
        return at - a.begin();
    }
    return native.broken == windows.broken ? -1 : static_cast<int64_t>(a.size());
}

// A new input from an old one: bytes changed, inserted, removed, or a stretch copied.
Input mutated(Input input, std::mt19937_64& random) {
    const uint32_t changes = 1 + static_cast<uint32_t>(random() % kMaxChanges);
    for (uint32_t c = 0; c < changes; ++c) {
        const size_t at = input.empty() ? 0 : random() % input.size();
        switch (random() % 4) {
        case 0:
            if (!input.empty()) {
                input[at] = static_cast<uint8_t>(random());
            }
            break;
        case 1:
            if (input.size() < kMaxInputBytes) {
                input.insert(input.begin() + static_cast<ptrdiff_t>(at),
                             static_cast<uint8_t>(random()));
            }
            break;
        case 2:
            if (!input.empty()) {
                input.erase(input.begin() + static_cast<ptrdiff_t>(at));
            }
            break;
        default:
            if (!input.empty() && input.size() < kMaxInputBytes) {
                const size_t from = random() % input.size();
                const size_t length = std::min<size_t>(random() % 32, input.size() - from);
                const Input stretch(input.begin() + static_cast<ptrdiff_t>(from),
                                    input.begin() + static_cast<ptrdiff_t>(from + length));
                input.insert(input.begin() + static_cast<ptrdiff_t>(at), stretch.begin(),
                             stretch.end());
            }
            break;
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < kArguments + 1) {
        std::fprintf(
            stderr,
            "usage: fuzz_differential NAME NATIVE WINDOWS SECONDS SEED FINDINGS CORPUS...\n");
        return kExitUsage;
    }
    const std::string name = argv[1];
    const auto native = load(argv[2]);
    const auto windows = load(argv[3]);
    const auto budget = std::chrono::seconds(std::atoll(argv[4]));
    const uint64_t seed = std::strtoull(argv[5], nullptr, 10);
    const fs::path findings = argv[6];
    fs::create_directories(findings);
    std::vector<Input> corpus;
    for (int a = kArguments; a < argc; ++a) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(argv[a])) {
            files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            corpus.push_back(readInput(file));
        }
    }
    if (corpus.empty()) {
        corpus.push_back({});
    }
    const fs::path current = findings / (name + "-current");
    std::mt19937_64 random(seed);
    const auto deadline = Clock::now() + budget;
    uint64_t inputs = 0;
    uint64_t actions = 0;
    uint64_t differences = 0;
    for (size_t n = 0; n < corpus.size() || Clock::now() < deadline; ++n) {
        const Input input =
            n < corpus.size() ? corpus[n] : mutated(corpus[random() % corpus.size()], random);
        writeInput(current, input);
        const Played a = play(*native, input);
        const Played b = play(*windows, input);
        ++inputs;
        actions += a.trace.steps().size();
        if (const int64_t step = firstDifference(a, b); step >= 0) {
            const fs::path saved =
                findings / (name + "-difference-" + std::to_string(differences++));
            writeInput(saved, input);
            std::printf("%s: the builds differ after action %lld of %s\n", name.c_str(),
                        static_cast<long long>(step), saved.c_str());
        }
    }
    fs::remove(current);
    std::printf(
        "%s: %llu inputs (%zu from the corpus), %llu actions compared, %llu differences, seed "
        "%llu\n",
        name.c_str(), static_cast<unsigned long long>(inputs), corpus.size(),
        static_cast<unsigned long long>(actions), static_cast<unsigned long long>(differences),
        static_cast<unsigned long long>(seed));
    return differences == 0 ? 0 : 1;
}
