// Checks of events: input state changes at random sample times, and events the module posts.
#include <array>

#include "audio_instance.h"
#include "px_codes.h"
#include "validate/check_support.h"
#include "validate/checks.h"

namespace pxcli::validate {
namespace {

constexpr int32_t kChangesPerRound = 16;
// All three are drawn with equal chance through an index from 0 to 2, so a change of this list
// must change that range too.
constexpr std::array<state_type, 3> kStates{ST_STOP, ST_ONE_OFF, ST_RUN};

}  // namespace

// A module with no suitable input is still run for the same random stretches, because it may post
// events of its own accord. The first late event ends the check.
void checkEventsOnTime(Context& context, Result& result) {
    const std::vector<PinInfo> pins = modulePins(context);
    std::vector<PinInfo> inputs;
    for (const PinInfo& pin : pins) {
        if (!pin.guiOnly() && pin.direction == DR_IN && pin.datatype != DT_TEXT) {
            inputs.push_back(pin);
        }
    }
    for (int32_t round = 0; round < context.rounds; ++round) {
        pxhost::AudioConfig config;
        config.sample_rate = randomSampleRate(context.random);
        config.block_size = randomBlockSize(context.random);
        // Any 32-bit value can come up, so some rounds start close to the point where the sample
        // clock wraps to 0.
        config.start_clock = static_cast<uint32_t>(context.random());
        const std::string setting = settingText(config);
        pxhost::AudioInstance audio(context.plugin, context.module->index, config);
        audio.open();
        for (int32_t change = 0; change < kChangesPerRound; ++change) {
            // With blocks of 64 samples this runs 0 to 128, so changes also fall inside a block,
            // or several at the same sample.
            audio.run(randomInt(context.random, 0, 2 * config.block_size));
            if (inputs.empty()) {
                continue;
            }
            const PinInfo& pin = inputs[static_cast<size_t>(
                randomInt(context.random, 0, static_cast<int32_t>(inputs.size()) - 1))];
            if (pin.isAudio()) {
                fillNoise(audio.buffer(pin.audio_pin), config.block_size, context.random);
                audio.setInputState(pin.audio_pin,
                                    kStates[static_cast<size_t>(randomInt(context.random, 0, 2))]);
            } else {
                audio.setValueInt(pin.audio_pin, randomValueBits(pin, context.random));
            }
        }
        // Gives the last change a block in which to take effect.
        audio.run(config.block_size);
        for (const pxhost::HostCall& call : audio.log()) {
            // The cast makes the difference signed, so it survives a wrap: stamp 5 at clock
            // 4294967290 is 11 ahead, while stamp 90 at clock 100 is -10. An event for the current
            // sample gives 0 and passes.
            const auto ahead = static_cast<int32_t>(call.event.time_stamp - call.clock);
            if (call.code == HOST_ADD_EVENT && ahead < 0) {
                result.fail("posted an event of kind " + std::to_string(call.event.event_kind) +
                            " for sample " + std::to_string(call.event.time_stamp) + " at sample " +
                            std::to_string(call.clock) + ", in the past (" + setting + ")");
                return;
            }
        }
        failFindings(audio, setting, result);
    }
}

}  // namespace pxcli::validate
