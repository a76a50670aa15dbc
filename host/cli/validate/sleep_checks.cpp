// Checks of sleep: a module with constant inputs asks to sleep, and wakes when they run.
#include <algorithm>
#include <cstring>

#include "audio_instance.h"
#include "px_codes.h"
#include "validate/check_support.h"
#include "validate/checks.h"

namespace pxcli::validate {
namespace {

constexpr int32_t kBlocksToSleep = 4;
constexpr int32_t kBlocksAwake = 2;
constexpr float kConstantInput = 0.25f;
// With kBlocksToSleep blocks of at least this size, a module gets 64 samples or more before it is
// judged.
constexpr int32_t kSmallestBlock = 16;

// Answers pin numbers in ascending order, not buffers, as both buffer() and setInputState() take
// the number.
std::vector<int32_t> audioInputs(const pxhost::AudioInstance& audio) {
    std::vector<int32_t> found;
    for (int32_t n = 0; n < audio.pinCount(); ++n) {
        if (audio.pin(n).datatype == DT_FSAMPLE && audio.pin(n).direction == DR_IN) {
            found.push_back(n);
        }
    }
    return found;
}

pxhost::AudioConfig randomConfig(Context& context) {
    pxhost::AudioConfig config;
    config.sample_rate = randomSampleRate(context.random);
    // Raises small sizes only: a drawn 5 becomes 16, a drawn 64 stays.
    config.block_size = std::max(randomBlockSize(context.random), kSmallestBlock);
    return config;
}

// Opens the module, stops every audio input at a constant and runs up to kBlocksToSleep
// blocks; answers whether it asked to sleep. `moving` tells whether an audio output still
// changed in the last block (a generator's does, with constant inputs).
bool runUntilAsleep(pxhost::AudioInstance& audio, bool* moving = nullptr) {
    audio.open();
    for (const int32_t n : audioInputs(audio)) {
        std::fill_n(audio.buffer(n), audio.blockSize(), kConstantInput);
        audio.setInputState(n, ST_STOP);
    }
    // Indexed by pin number, so the entries of pins that are not audio outputs stay unused.
    std::vector<float> last(static_cast<size_t>(audio.pinCount()));
    // Ends as soon as the module sleeps, so `moving` is of use only when the answer is false.
    for (int32_t block = 0; block < kBlocksToSleep && !audio.sleeping(); ++block) {
        audio.run(audio.blockSize());
        // A caller that passes no `moving` needs only the answer, so the outputs are not compared.
        if (moving == nullptr) {
            continue;
        }
        *moving = false;
        for (int32_t n = 0; n < audio.pinCount(); ++n) {
            if (audio.pin(n).datatype != DT_FSAMPLE || audio.pin(n).direction != DR_OUT) {
                continue;
            }
            const float* samples = audio.buffer(n);
            // The first block has no predecessor and is compared with its own first sample. Later
            // ones are compared with the last sample of the block before, which catches a step
            // between blocks: all 0.5, then all 0.7, counts as moving although each block is
            // constant in itself.
            const float first = block == 0 ? samples[0] : last[static_cast<size_t>(n)];
            // Compared by bits: a NaN held steady is constant too.
            *moving = *moving || std::any_of(samples, samples + audio.blockSize(), [&](float s) {
                // By bits, 0.0 and -0.0 differ too, so an output that switches between them counts
                // as moving.
                return std::memcmp(&s, &first, sizeof s) != 0;
            });
            last[static_cast<size_t>(n)] = samples[audio.blockSize() - 1];
        }
    }
    return audio.sleeping();
}

}  // namespace

void checkSleepWhenConstant(Context& context, Result& result) {
    // Each round draws a new sample rate and block size and opens a new instance. The first round
    // that stays awake decides the result and ends the check.
    for (int32_t round = 0; round < context.rounds; ++round) {
        const pxhost::AudioConfig config = randomConfig(context);
        pxhost::AudioInstance audio(context.plugin, context.module->index, config);
        bool moving = false;
        if (!runUntilAsleep(audio, &moving)) {
            // Moving outputs excuse staying awake. Only a module whose outputs held still in the
            // last block gets the warning, which fails a run only with --strict.
            if (moving) {
                result.skip("its outputs move although every input is constant (" +
                            settingText(config) + "): it has work to do awake");
                return;
            }
            result.warn("never asked to sleep in " + std::to_string(kBlocksToSleep) +
                        " blocks although every input is constant (" + settingText(config) +
                        "); it costs processing time for nothing");
            return;
        }
        failFindings(audio, settingText(config), result);
    }
}

void checkWakeOnStateChange(Context& context, Result& result) {
    for (int32_t round = 0; round < context.rounds; ++round) {
        const pxhost::AudioConfig config = randomConfig(context);
        pxhost::AudioInstance audio(context.plugin, context.module->index, config);
        // Waking can only be tested on a module that is asleep, so staying awake is a skip here;
        // checkSleepWhenConstant is the one that warns about it.
        if (!runUntilAsleep(audio)) {
            result.skip("the module does not sleep with constant inputs");
            return;
        }
        const std::vector<int32_t> inputs = audioInputs(audio);
        // A module without audio inputs can fall asleep too, but then there is no state to change.
        if (inputs.empty()) {
            result.skip("no audio inputs whose state could wake the module");
            return;
        }
        // All inputs are set running before the first block, so no block sees some of them still
        // stopped.
        for (const int32_t n : inputs) {
            audio.setInputState(n, ST_RUN);
        }
        // Taken after the module fell asleep, so the request that put it to sleep is not held
        // against it: 1 before and 2 after the noisy blocks is a failure, 1 and 1 is not.
        const size_t sleeps_before = audio.count(HOST_SLEEP);
        for (int32_t block = 0; block < kBlocksAwake; ++block) {
            // New noise for every block keeps the inputs truly changing, so a request to sleep
            // cannot be put down to a constant signal.
            for (const int32_t n : inputs) {
                fillNoise(audio.buffer(n), audio.blockSize(), context.random);
            }
            audio.run(audio.blockSize());
        }
        if (audio.count(HOST_SLEEP) != sleeps_before) {
            result.fail("asked to sleep again while its inputs run (" + settingText(config) +
                        "); its outputs would hold a stale value");
            return;
        }
        failFindings(audio, settingText(config), result);
    }
}

}  // namespace pxcli::validate
