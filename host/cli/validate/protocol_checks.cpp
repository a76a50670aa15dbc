// Checks of what a module owes the modules after it: its outputs' stream states, and output
// samples made from the stretch it was given alone.
#include <cmath>
#include <limits>
#include <set>

#include "audio_instance.h"
#include "px_codes.h"
#include "validate/check_support.h"
#include "validate/checks.h"

namespace pxcli::validate {
namespace {

constexpr int32_t kBlocksToWatch = 4;
constexpr float kConstantInput = 0.25f;
constexpr int32_t kStretchesPerRound = 8;
constexpr float kPoison = std::numeric_limits<float>::quiet_NaN();

std::string pinText(const pxhost::AudioInstance& audio, int32_t n) {
    return "pin " + std::to_string(n) + " \"" + audio.pin(n).name + "\"";
}

// The outputs among `outputs` without a HOST_SET_PIN_STATUS in the log before entry `end`.
std::vector<int32_t> unstated(const pxhost::AudioInstance& audio,
                              const std::vector<int32_t>& outputs, size_t end) {
    std::set<int32_t> stated;
    for (size_t i = 0; i < end; ++i) {
        if (audio.log()[i].code == HOST_SET_PIN_STATUS) {
            stated.insert(audio.log()[i].index);
        }
    }
    std::vector<int32_t> missing;
    for (const int32_t n : outputs) {
        if (!stated.contains(n)) {
            missing.push_back(n);
        }
    }
    return missing;
}

// Opens the module with every audio input in `state`, runs the first block, then up to
// kBlocksToWatch blocks while it is awake; fails for each output without a state after the
// first block, or when the module asked to sleep.
void watchOutputStates(Context& context, Result& result, state_type state) {
    pxhost::AudioConfig config;
    config.sample_rate = randomSampleRate(context.random);
    config.block_size = randomBlockSize(context.random);
    const std::string situation =
        std::string(state == ST_RUN ? "inputs running" : "inputs constant") + ", " +
        settingText(config);
    pxhost::AudioInstance audio(context.plugin, context.module->index, config);
    audio.open();
    const std::vector<int32_t> outputs = audioPins(audio, DR_OUT);
    for (const int32_t n : audioPins(audio, DR_IN)) {
        std::fill_n(audio.buffer(n), audio.blockSize(), kConstantInput);
        audio.setInputState(n, state);
    }
    audio.run(audio.blockSize());
    for (const int32_t n : unstated(audio, outputs, audio.log().size())) {
        result.fail(pinText(audio, n) + ": no stream state sent after open and the first block (" +
                    situation + "); the module after it does not know whether it runs");
    }
    for (int32_t block = 1; block < kBlocksToWatch && !audio.sleeping(); ++block) {
        audio.run(audio.blockSize());
    }
    for (size_t i = 0; i < audio.log().size(); ++i) {
        if (audio.log()[i].code != HOST_SLEEP) {
            continue;
        }
        for (const int32_t n : unstated(audio, outputs, i)) {
            result.fail(pinText(audio, n) +
                        ": the module sleeps without having sent its stream "
                        "state (" +
                        situation + "); the module after it freezes on one value");
        }
        break;
    }
}

// One instance given NaN outside each stretch and one given noise there, the stretch itself
// the same: an output sample finite in the second and not in the first was made from input
// samples outside the stretch.
void compareStretches(Context& context, Result& result) {
    pxhost::AudioConfig config;
    config.sample_rate = randomSampleRate(context.random);
    config.block_size = randomBlockSize(context.random);
    const std::string setting = settingText(config);
    pxhost::AudioInstance poisoned(context.plugin, context.module->index, config);
    pxhost::AudioInstance clean(context.plugin, context.module->index, config);
    std::vector<int32_t> inputs;
    std::vector<int32_t> outputs;
    for (pxhost::AudioInstance* audio : {&poisoned, &clean}) {
        audio->open();
        inputs = audioPins(*audio, DR_IN);
        outputs = audioPins(*audio, DR_OUT);
        for (const int32_t n : inputs) {
            audio->setInputState(n, ST_RUN);
        }
        audio->run(0);
    }
    const int32_t block = config.block_size;
    for (int32_t round = 0; round < kStretchesPerRound; ++round) {
        const int32_t start = randomInt(context.random, 0, block - 1);
        const int32_t count = randomInt(context.random, 1, block - start);
        for (const int32_t n : inputs) {
            fillNoise(clean.buffer(n), block, context.random);
            float* samples = poisoned.buffer(n);
            std::fill_n(samples, block, kPoison);
            std::copy_n(clean.buffer(n) + start, count, samples + start);
        }
        poisoned.processStretch(start, count);
        clean.processStretch(start, count);
        for (const int32_t n : outputs) {
            for (int32_t i = start; i < start + count; ++i) {
                if (std::isnan(poisoned.buffer(n)[i]) && !std::isnan(clean.buffer(n)[i])) {
                    result.fail(pinText(poisoned, n) + ": sample " + std::to_string(i) +
                                " depends on input samples outside the stretch [" +
                                std::to_string(start) + ", " + std::to_string(start + count) +
                                ") (" + setting + "); they hold another call's samples");
                    return;
                }
            }
        }
    }
}

}  // namespace

void checkOutputStates(Context& context, Result& result) {
    pxhost::AudioInstance probe(context.plugin, context.module->index);
    probe.open();
    if (audioPins(probe, DR_OUT).empty()) {
        result.skip("no audio outputs");
        return;
    }
    for (int32_t round = 0; round < context.rounds && result.outcome() < Outcome::kFailed;
         ++round) {
        watchOutputStates(context, result, ST_STOP);
        watchOutputStates(context, result, ST_RUN);
    }
}

void checkReadsInsideStretch(Context& context, Result& result) {
    pxhost::AudioInstance probe(context.plugin, context.module->index);
    probe.open();
    if (audioPins(probe, DR_IN).empty() || audioPins(probe, DR_OUT).empty()) {
        result.skip("no audio inputs and outputs");
        return;
    }
    for (int32_t round = 0; round < context.rounds && result.outcome() < Outcome::kFailed;
         ++round) {
        compareStretches(context, result);
    }
}

}  // namespace pxcli::validate
