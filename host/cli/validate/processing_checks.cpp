// Checks of the processing routine under random rates, block sizes and stretches.
#include <array>
#include <cmath>

#include "audio_instance.h"
#include "px_codes.h"
#include "validate/check_support.h"
#include "validate/checks.h"

namespace pxcli::validate {
namespace {

constexpr int32_t kLeastBlocks = 2;
constexpr int32_t kMostBlocks = 4;
constexpr double kStateChangeChance = 0.1;
constexpr std::array<state_type, 3> kStates{ST_STOP, ST_ONE_OFF, ST_RUN};

struct Variant {
    bool in_place;
    bool random_values;  // value inputs and input states at random, or defaults and running
};

// Filled across all rounds of a check: the caller owns one and passes it down, so `count` is a
// total while `first` describes a single sample.
struct NonFinite {
    int64_t count = 0;
    std::string first;
};

// One instance processed over a few blocks cut into random stretches.
void processOnce(Context& context, Result& result, const Variant& variant, NonFinite& non_finite) {
    const std::vector<PinInfo> values = valueInputs(modulePins(context));
    pxhost::AudioConfig config;
    config.sample_rate = randomSampleRate(context.random);
    config.block_size = randomBlockSize(context.random);
    config.in_place = variant.in_place;
    config.check_stretch_writes = true;
    // A random start means the clock is usually no multiple of the block size, so positions in the
    // block must be worked out from the distance to this value.
    config.start_clock = static_cast<uint32_t>(context.random());
    // Added to the findings below so that a failure can be tied to its rate and block size.
    const std::string setting = settingText(config);
    pxhost::AudioInstance audio(context.plugin, context.module->index, config);
    audio.open();
    const std::vector<int32_t> inputs = audioPins(audio, DR_IN);
    const std::vector<int32_t> outputs = audioPins(audio, DR_OUT);
    if (variant.random_values) {
        for (const PinInfo& pin : values) {
            audio.setValueInt(pin.audio_pin, randomValueBits(pin, context.random));
        }
    }
    for (const int32_t n : inputs) {
        audio.setInputState(n, ST_RUN);
    }
    // Widened to 64 bits before multiplying. A block size of 64 and a draw of 3 give 192 samples.
    const int64_t total =
        int64_t{config.block_size} * randomInt(context.random, kLeastBlocks, kMostBlocks);
    for (int64_t done = 0; done < total;) {
        // The position in the current block, which relies on run() moving the clock on by the
        // samples processed. With blocks of 64 and 50 samples done, the offset is 50 and at most
        // 14 samples remain, so a stretch does not cross the end of a block.
        const auto offset = static_cast<int32_t>((audio.clock() - config.start_clock) %
                                                 static_cast<uint32_t>(config.block_size));
        const auto room =
            static_cast<int32_t>(std::min<int64_t>(config.block_size - offset, total - done));
        // At least 1, so every pass makes progress and the loop ends.
        const int32_t length = randomInt(context.random, 1, room);
        for (const int32_t n : inputs) {
            fillNoise(audio.buffer(n) + offset, length, context.random);
        }
        // At most one input changes state per stretch. The test for an empty list must stay, as
        // the draw below would otherwise have an upper limit of -1.
        if (variant.random_values && !inputs.empty() &&
            randomChance(context.random, kStateChangeChance)) {
            const int32_t n = inputs[static_cast<size_t>(
                randomInt(context.random, 0, static_cast<int32_t>(inputs.size()) - 1))];
            audio.setInputState(
                n, kStates[static_cast<size_t>(randomInt(context.random, 0, kStates.size() - 1))]);
        }
        audio.run(length);
        // Samples are read straight after the run because later passes write to the same buffers,
        // and with in_place an output may share its buffer with an input that is refilled.
        for (const int32_t n : outputs) {
            const float* samples = audio.buffer(n) + offset;
            for (int32_t i = 0; i < length; ++i) {
                // The count goes up only for a sample that is not finite, and the text is built
                // only when it was still 0. Five such samples give a count of 5 and a description
                // of the first.
                if (!std::isfinite(samples[i]) && non_finite.count++ == 0) {
                    non_finite.first = "pin " + std::to_string(n) + " \"" + audio.pin(n).name +
                                       "\" sample " + std::to_string(offset + i) + " is " +
                                       std::to_string(samples[i]) + " (" + setting + ")";
                }
            }
        }
        done += length;
    }
    // Guards are examined once, after the last stretch, so a finding tells the pin but not the
    // stretch that overwrote it.
    for (int32_t n = 0; n < audio.pinCount(); ++n) {
        if (!audio.guardsIntact(n)) {
            result.fail("pin " + std::to_string(n) + " \"" + audio.pin(n).name +
                        "\": a guard sample before or after the block was overwritten (" + setting +
                        ")");
        }
    }
    failFindings(audio, setting, result);
    if (audio.close() != 1) {
        result.fail("MOD_CLOSE does not answer 1");
    }
}

// Stops after the first round that fails, so later rounds do not repeat the same findings;
// outcomes below kFailed let it go on.
void processRounds(Context& context, Result& result, const Variant& variant,
                   NonFinite& non_finite) {
    for (int32_t round = 0; round < context.rounds && result.outcome() < Outcome::kFailed;
         ++round) {
        processOnce(context, result, variant, non_finite);
    }
}

}  // namespace

// Non-finite samples are counted but dropped here, since this variant uses random values;
// checkFiniteOutput reports them for the defaults.
void checkProcessSeparateBuffers(Context& context, Result& result) {
    NonFinite ignored;
    processRounds(context, result, {false, true}, ignored);
}

// The first instance is opened to look at the pins and stays alive until the function returns, so
// the rounds run beside it. Without an input and an output there is nothing to share, and the
// check is skipped.
void checkProcessInPlace(Context& context, Result& result) {
    pxhost::AudioInstance audio(context.plugin, context.module->index);
    audio.open();
    if (audioPins(audio, DR_IN).empty() || audioPins(audio, DR_OUT).empty()) {
        result.skip("no audio input and output to share a buffer");
        return;
    }
    NonFinite ignored;
    processRounds(context, result, {true, true}, ignored);
}

// Runs with default values and running inputs, so an infinite or NaN sample cannot be put down to
// an unusual setting. It is a warning, not a failure, and gives the total over all rounds. A
// module without audio inputs is still checked.
void checkFiniteOutput(Context& context, Result& result) {
    pxhost::AudioInstance audio(context.plugin, context.module->index);
    audio.open();
    if (audioPins(audio, DR_OUT).empty()) {
        result.skip("no audio outputs");
        return;
    }
    NonFinite non_finite;
    processRounds(context, result, {false, false}, non_finite);
    if (non_finite.count > 0) {
        result.warn(std::to_string(non_finite.count) +
                    " output samples not finite; the first: " + non_finite.first);
    }
}

}  // namespace pxcli::validate
