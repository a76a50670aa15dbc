// Helpers for the tests of the audio-side utilkit modules (Four-segment shaping,
// Choke, Float scaler): pin tables whose pins are bound to members, and the GUI side
// that only keeps idle requests off.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "gui_instance.h"
#include "zk_gui_module_support.h"

namespace zk_audio_support {

using zk_gui_support::sameBytes;
using zk_gui_support::checkUndescribedIndices;
using zk_gui_support::sentinelProperties;
using zk_gui_support::utilkit;

inline constexpr int32_t kRow4Shaping = 1;
inline constexpr int32_t kRowChoke3 = 5;
inline constexpr int32_t kRowFloatScaler = 8;

// One expected pin description; a null default_text means "not written".
struct ExpectedBoundPin {
    const char* name;
    int32_t direction;
    int32_t datatype;
    const char* default_text;
};

// Asks MOD_GET_PIN_PROPERTIES for every expected index with a sentinel-filled record:
// each pin is bound to a member of its own, the described fields are as expected and
// flags, type_options, reserved (and default_text where none is given) are untouched;
// indexes outside the table answer 0 and leave the record as it was.
inline void checkBoundPinTable(int32_t row, const std::vector<ExpectedBoundPin>& expected) {
    pxhost::AudioInstance audio(utilkit(), row);
    ASSERT_TRUE(audio.valid());
    const PXPinProperties sentinel = sentinelProperties();
    std::set<void*> members;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("pin " + std::to_string(i));
        const ExpectedBoundPin& e = expected[i];
        PXPinProperties p = sentinelProperties();
        EXPECT_EQ(audio.request(MOD_GET_PIN_PROPERTIES, static_cast<int32_t>(i), 0, &p), 1);
        ASSERT_NE(p.name, sentinel.name);
        EXPECT_STREQ(p.name, e.name);
        EXPECT_EQ(p.direction, e.direction);
        EXPECT_EQ(p.datatype, e.datatype);
        ASSERT_NE(p.variable_ptr, sentinel.variable_ptr);
        EXPECT_NE(p.variable_ptr, nullptr);
        EXPECT_TRUE(members.insert(p.variable_ptr).second) << "member shared with another pin";
        if (e.default_text != nullptr) {
            ASSERT_NE(p.default_text, sentinel.default_text);
            EXPECT_STREQ(p.default_text, e.default_text);
        } else {
            EXPECT_TRUE(sameBytes(&p.default_text, &sentinel.default_text, sizeof p.default_text));
        }
        EXPECT_TRUE(sameBytes(&p.flags, &sentinel.flags, sizeof p.flags));
        EXPECT_TRUE(sameBytes(&p.type_options, &sentinel.type_options, sizeof p.type_options));
        EXPECT_TRUE(sameBytes(&p.reserved, &sentinel.reserved, sizeof p.reserved));
    }
    checkUndescribedIndices(audio, static_cast<int32_t>(expected.size()));
}

// The GUI side of a module whose work is all on the audio side: it switches idle off
// when initialised (whatever the flag) and when destroyed, and never on.
inline void checkGuiKeepsIdleOff(int32_t row) {
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "Initialise(true)" : "Initialise(false)");
        pxhost::GuiInstance gui(utilkit(), row);
        ASSERT_TRUE(gui.valid());
        gui.initialise(flag);
        EXPECT_EQ(zk_gui_support::idleSwitches(gui), std::vector<int32_t>{0});
        EXPECT_FALSE(gui.idleOn());
        EXPECT_EQ(gui.request(GUI_IDLE), 1) << "an idle request, were one sent, answers true";
        EXPECT_EQ(gui.close(), 1);
        EXPECT_EQ(zk_gui_support::idleSwitches(gui), (std::vector<int32_t>{0, 0}));
        zk_gui_support::expectIdleCallsWellFormed(gui);
        EXPECT_TRUE(zk_gui_support::valueWrites(gui).empty());
    }
}

}  // namespace zk_audio_support
