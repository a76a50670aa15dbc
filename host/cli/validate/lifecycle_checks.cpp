// Checks of making, opening and closing objects, many times and many at once.
#include <algorithm>
#include <climits>
#include <memory>

#include "audio_instance.h"
#include "gui_instance.h"
#include "px_codes.h"
#include "validate/check_support.h"
#include "validate/checks.h"

namespace pxcli::validate {
namespace {

constexpr int32_t kMakesPerRound = 8;
constexpr int32_t kInstancesAlive = 16;
// The codes checkUnknownRequests sends to the audio side, where any answer other than 0 is a
// finding. The negative ones also reach a module that uses the code as a table index without
// testing its sign.
constexpr int32_t kUnknownCodes[] = {-1, 4, 5, 9, 11, 14, 1000, INT32_MIN};
constexpr int32_t kUnknownGuiCodes[] = {-1, 13, 100, INT32_MIN};

// Counts objects made and closes answered 1; they must match at the end.
struct ObjectCount {
    int32_t made = 0;
    int32_t closed = 0;

    // Silent when the numbers match. With 24 made and one close answering 0, the finding reads
    // "audio side: 24 objects made but 23 closes answered 1".
    void report(const std::string& side, Result& result) const {
        if (made != closed) {
            result.fail(side + ": " + std::to_string(made) + " objects made but " +
                        std::to_string(closed) + " closes answered 1");
        }
    }
};

}  // namespace

// Makes and closes one object of each side per pass, so that a module which runs out of something
// after many makes shows it. A wrong close answer does not stop the loop; it only leaves a gap
// between the two counts, which gives one finding per side at the end. A null audio object does
// end the check, before the counts are reported.
void checkMakeCloseRepeatedly(Context& context, Result& result) {
    ObjectCount audio_count;
    ObjectCount gui_count;
    // With 3 rounds this is 24 passes.
    const int32_t times = context.rounds * kMakesPerRound;
    for (int32_t i = 0; i < times; ++i) {
        pxhost::AudioConfig config;
        config.sample_rate = randomSampleRate(context.random);
        config.block_size = randomBlockSize(context.random);
        pxhost::AudioInstance audio(context.plugin, context.module->index, config);
        if (!audio.valid()) {
            result.fail("makeModule answered null on try " + std::to_string(i + 1));
            return;
        }
        ++audio_count.made;
        if (i % 2 == 0) {
            audio.open();  // every other object is closed without being opened
        }
        audio_count.closed += audio.close() == 1 ? 1 : 0;

        // The GUI object is made after the audio object has been closed, so this check does not
        // have both sides open together; checkManyInstances does. An invalid GUI object is left
        // out of the count and is no failure.
        pxhost::GuiInstance gui(context.plugin, context.module->index);
        if (gui.valid()) {
            ++gui_count.made;
            // The flag alternates the opposite way to the opening above: even passes open the
            // audio object and give false here, odd passes leave it unopened and give true.
            gui.initialise(i % 2 == 1);
            gui_count.closed += gui.close() == 1 ? 1 : 0;
        }
    }
    audio_count.report("audio side", result);
    gui_count.report("GUI side", result);
}

void checkOpenAsksPinCount(Context& context, Result& result) {
    pxhost::AudioInstance audio(context.plugin, context.module->index);
    audio.open();
    if (audio.unbound()) {
        result.fail(pxhost::kUnboundFinding);
    }
}

// Holds 16 instances of one module at once, runs them in turn and closes them in random order.
// State that a module wrongly shares between its objects, or a close that expects the reverse
// order of making, has a chance to show here.
void checkManyInstances(Context& context, Result& result) {
    pxhost::AudioConfig config;
    config.sample_rate = randomSampleRate(context.random);
    config.block_size = randomBlockSize(context.random);
    // Pointers keep each instance at one address while the vectors grow and are shuffled; only the
    // pointers move.
    std::vector<std::unique_ptr<pxhost::AudioInstance>> audio;
    std::vector<std::unique_ptr<pxhost::GuiInstance>> gui;
    for (int32_t i = 0; i < kInstancesAlive; ++i) {
        audio.push_back(
            std::make_unique<pxhost::AudioInstance>(context.plugin, context.module->index, config));
        // Returning here destroys the instances made so far through their unique_ptr. A missing
        // GUI below is tolerated instead, so `gui` may end up shorter than `audio`.
        if (!audio.back()->valid()) {
            result.fail("makeModule answered null for instance " + std::to_string(i + 1));
            return;
        }
        audio.back()->open();
        auto side = std::make_unique<pxhost::GuiInstance>(context.plugin, context.module->index);
        if (side->valid()) {
            side->initialise(false);
            gui.push_back(std::move(side));
        }
    }
    // Each round gives every audio instance one full block of fresh noise before any GUI gets its
    // idle call, so calls to different objects are interleaved.
    for (int32_t round = 0; round < context.rounds; ++round) {
        for (auto& instance : audio) {
            for (int32_t n = 0; n < instance->pinCount(); ++n) {
                if (instance->pin(n).datatype == DT_FSAMPLE &&
                    instance->pin(n).direction == DR_IN) {
                    fillNoise(instance->buffer(n), config.block_size, context.random);
                }
            }
            instance->run(config.block_size);
        }
        for (auto& side : gui) {
            side->idle();
        }
    }
    // From here on objects are closed in an order unrelated to the order of making, all audio
    // instances before the first GUI. Findings are collected from each audio instance before it is
    // closed.
    std::shuffle(audio.begin(), audio.end(), context.random);
    std::shuffle(gui.begin(), gui.end(), context.random);
    for (auto& instance : audio) {
        failFindings(*instance, settingText(config), result);
        if (instance->close() != 1) {
            result.fail("MOD_CLOSE does not answer 1");
        }
    }
    for (auto& side : gui) {
        if (side->close() != 1) {
            result.fail("GUI_CLOSE does not answer 1");
        }
    }
}

// Sends each code with zero and null arguments, so that the code alone decides the answer. A
// module without a GUI is judged on its audio side only.
void checkUnknownRequests(Context& context, Result& result) {
    pxhost::AudioInstance audio(context.plugin, context.module->index);
    audio.open();
    for (const int32_t code : kUnknownCodes) {
        if (const intptr_t answer = audio.request(code, 0, 0, nullptr, 0.0f); answer != 0) {
            result.fail("audio request code " + std::to_string(code) + " answers " +
                        std::to_string(answer) + ", not 0");
        }
    }
    // One normal block afterwards shows whether the module still processes once it has been sent
    // codes it does not know.
    audio.run(audio.blockSize());
    failFindings(audio, "after unknown requests", result);
    pxhost::GuiInstance gui(context.plugin, context.module->index);
    if (!gui.valid()) {
        return;
    }
    gui.initialise(false);
    for (const int32_t code : kUnknownGuiCodes) {
        if (const intptr_t answer = gui.request(code, 0, 0, nullptr, 0.0f); answer != 0) {
            result.fail("GUI request code " + std::to_string(code) + " answers " +
                        std::to_string(answer) + ", not 0");
        }
    }
}

}  // namespace pxcli::validate
