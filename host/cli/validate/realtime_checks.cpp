// Checks of real-time safety: while the module processes, takes events and answers the
// requests a host makes between blocks, it allocates nothing, takes no lock, waits and
// sleeps for nothing and does no file or console I/O. Opening and closing may. The calls
// are counted by the real-time watch: the C library's functions for a Linux library, the
// host's msvcrt.dll and KERNEL32.dll functions for a Windows file.
#include <array>

#include "audio_instance.h"
#include "px_codes.h"
#include "realtime_watch.h"
#include "validate/check_support.h"
#include "validate/checks.h"

namespace pxcli::validate {
namespace {

constexpr int32_t kBlocks = 8;
constexpr double kValueChangeChance = 0.3;
constexpr double kStateChangeChance = 0.2;
constexpr std::array<state_type, 3> kStates{ST_STOP, ST_ONE_OFF, ST_RUN};
// Requests a host makes between blocks, which must be as cheap as a block.
constexpr std::array<int32_t, 2> kBetweenBlocks{MOD_GET_PROCESS_INFO, MOD_RESUME};

// One instance opened, then processed over a few blocks at a random setting with value
// and input state changes and requests between the blocks, counted; then closed.
void exercise(Context& context, pxrt::Tally& tally, std::string& setting) {
    const std::vector<PinInfo> values = valueInputs(modulePins(context));
    pxhost::AudioConfig config;
    config.sample_rate = randomSampleRate(context.random);
    config.block_size = randomBlockSize(context.random);
    setting = settingText(config);
    pxhost::AudioInstance audio(context.plugin, context.module->index, config);
    audio.open();
    std::vector<int32_t> inputs;
    for (int32_t n = 0; n < audio.pinCount(); ++n) {
        if (audio.pin(n).datatype == DT_FSAMPLE && audio.pin(n).direction == DR_IN) {
            inputs.push_back(n);
        }
    }
    audio.watchModule(&tally);
    for (const int32_t n : inputs) {
        audio.setInputState(n, ST_RUN);
    }
    for (int32_t block = 0; block < kBlocks; ++block) {
        for (const int32_t n : inputs) {
            fillNoise(audio.buffer(n), audio.blockSize(), context.random);
        }
        for (const PinInfo& pin : values) {
            if (randomChance(context.random, kValueChangeChance)) {
                audio.setValueInt(pin.audio_pin, randomValueBits(pin, context.random));
            }
        }
        if (!inputs.empty() && randomChance(context.random, kStateChangeChance)) {
            const auto pick = randomInt(context.random, 0, static_cast<int32_t>(inputs.size()) - 1);
            audio.setInputState(
                inputs[static_cast<size_t>(pick)],
                kStates[static_cast<size_t>(randomInt(context.random, 0, kStates.size() - 1))]);
        }
        audio.run(audio.blockSize());
        for (const int32_t code : kBetweenBlocks) {
            audio.request(code);
        }
    }
    audio.watchModule(nullptr);
    audio.close();
}

void checkCalls(Context& context, Result& result, std::initializer_list<pxrt::CallKind> kinds) {
    if (!pxrt::interposed()) {
        result.skip(
            "this pxhost does not watch the C library's calls (a sanitizer build takes them over)");
        return;
    }
    for (int32_t round = 0; round < context.rounds; ++round) {
        pxrt::Tally tally;
        std::string setting;
        exercise(context, tally, setting);
        std::string calls;
        std::string callers;
        for (const pxrt::CallKind kind : kinds) {
            const std::string some = pxrt::describe(tally, kind);
            calls += (calls.empty() || some.empty() ? "" : ", ") + some;
            const std::string from = pxrt::describeCallers(tally, kind);
            callers += (callers.empty() || from.empty() ? "" : ", ") + from;
        }
        if (!calls.empty()) {
            result.fail("calls " + calls + " while processing, taking events and answering " +
                        "requests (" + setting + "); the audio thread must never wait for them" +
                        (callers.empty() ? "" : "; " + callers));
            return;
        }
    }
}

}  // namespace

void checkRealtimeAllocation(Context& context, Result& result) {
    checkCalls(context, result, {pxrt::CallKind::kAllocation});
}

void checkRealtimeLocks(Context& context, Result& result) {
    checkCalls(context, result, {pxrt::CallKind::kLock, pxrt::CallKind::kSleep});
}

void checkRealtimeIo(Context& context, Result& result) {
    checkCalls(context, result, {pxrt::CallKind::kIo});
}

}  // namespace pxcli::validate
