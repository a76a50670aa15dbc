// Helpers for the tests of the utilkit modules: pin tables read through
// MOD_GET_PIN_PROPERTIES, the audio side's sleep of the modules that work on the GUI side,
// the GUI side of the modules that work on the audio side, and the GUI host calls picked out
// of the host's log.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "audio_instance.h"
#include "gui_instance.h"
#include "loaded_plugin.h"
#include "module_row.h"
#include "px_codes.h"
#include "px_records.h"

namespace zk_support {

inline const pxhost::PluginLibrary& utilkit() { return pxtest::plugin("utilkit"); }

// The registry row of the utilkit module named `name`.
inline int32_t row(std::string_view name) { return pxtest::moduleRow(utilkit(), name); }

inline constexpr int32_t kNoFlags = 0;

// One expected pin description, as the module's table row gives it: flags left at 0 and
// texts left null are expected untouched in the record.
struct ExpectedPin {
    const char* name;
    int32_t direction;
    int32_t datatype;
    int32_t flags = kNoFlags;
    const char* default_text = nullptr;
    const char* type_options = nullptr;
};

// Whether a module's pins are bound to members of its audio side.
enum class Members { kUnbound, kBound };

// A record whose every byte is 0x5A, so that fields the module leaves alone show.
inline PXPinProperties sentinelProperties() {
    PXPinProperties p;
    std::memset(&p, 0x5A, sizeof p);
    return p;
}

inline bool sameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// Indices past the table (and negative ones) answer 0 and leave the record untouched.
inline void checkUndescribedIndices(pxhost::AudioInstance& audio, int32_t first_past) {
    const PXPinProperties sentinel = sentinelProperties();
    for (const int32_t index : {first_past, 1000, -1, INT32_MIN}) {
        SCOPED_TRACE("index " + std::to_string(index));
        PXPinProperties p = sentinelProperties();
        EXPECT_EQ(audio.request(MOD_GET_PIN_PROPERTIES, index, 0, &p), 0);
        EXPECT_TRUE(sameBytes(&p, &sentinel, sizeof p));
    }
}

// Asks MOD_GET_PIN_PROPERTIES for every expected index with a sentinel-filled record:
// the described fields must be as expected and every other field untouched; bound pins
// each point at a member of their own. The index after the last, far indexes and negative
// ones must answer 0 and leave the record as it was.
inline void checkPinTable(std::string_view module, const std::vector<ExpectedPin>& expected,
                          Members members = Members::kUnbound) {
    pxhost::AudioInstance audio(utilkit(), row(module));
    ASSERT_TRUE(audio.valid());
    const PXPinProperties sentinel = sentinelProperties();
    std::set<void*> bound;
    // A text field: the expected text, or untouched when none is expected.
    const auto expectText = [](const char* actual, const char* sentinel_text, const char* text) {
        if (text != nullptr) {
            ASSERT_NE(actual, sentinel_text);
            EXPECT_STREQ(actual, text);
        } else {
            EXPECT_TRUE(sameBytes(&actual, &sentinel_text, sizeof actual));
        }
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("pin " + std::to_string(i));
        const ExpectedPin& e = expected[i];
        PXPinProperties p = sentinelProperties();
        EXPECT_EQ(audio.request(MOD_GET_PIN_PROPERTIES, static_cast<int32_t>(i), 0, &p), 1);
        ASSERT_NE(p.name, sentinel.name);
        EXPECT_STREQ(p.name, e.name);
        EXPECT_EQ(p.direction, e.direction);
        EXPECT_EQ(p.datatype, e.datatype);
        if (e.flags != kNoFlags) {
            EXPECT_EQ(p.flags, e.flags);
        } else {
            EXPECT_TRUE(sameBytes(&p.flags, &sentinel.flags, sizeof p.flags));
        }
        expectText(p.default_text, sentinel.default_text, e.default_text);
        expectText(p.type_options, sentinel.type_options, e.type_options);
        if (members == Members::kBound) {
            ASSERT_NE(p.variable_ptr, sentinel.variable_ptr);
            EXPECT_NE(p.variable_ptr, nullptr);
            EXPECT_TRUE(bound.insert(p.variable_ptr).second) << "member shared with another pin";
        } else {
            EXPECT_TRUE(sameBytes(&p.variable_ptr, &sentinel.variable_ptr, sizeof p.variable_ptr));
        }
        EXPECT_TRUE(sameBytes(&p.reserved, &sentinel.reserved, sizeof p.reserved));
    }
    checkUndescribedIndices(audio, static_cast<int32_t>(expected.size()));
}

// The audio side of a GUI-only module: no audio-side pin, process_sleep chosen at
// open (one HOST_PROCESS_CHANGED, after process_entry was updated), and every
// processing call asks to sleep with (0, 0, null, 0.0).
inline void checkAudioSideSleeps(std::string_view module) {
    pxhost::AudioConfig config;
    config.block_size = 64;
    pxhost::AudioInstance audio(utilkit(), row(module), config);
    ASSERT_TRUE(audio.valid());
    const PXProcessEntry initial = audio.record()->process_entry;
    audio.open();
    EXPECT_EQ(audio.pinCount(), 0);
    EXPECT_EQ(audio.count(HOST_GET_PIN_COUNT), 1u);
    ASSERT_EQ(audio.count(HOST_PROCESS_CHANGED), 1u);
    const PXProcessEntry chosen = audio.record()->process_entry;
    EXPECT_NE(chosen, initial);
    for (const pxhost::HostCall& call : audio.log()) {
        if (call.code == HOST_PROCESS_CHANGED) {
            EXPECT_EQ(call.process_entry, chosen);
        }
    }
    EXPECT_EQ(audio.count(HOST_SLEEP), 0u);
    audio.clearLog();
    audio.run(256);  // four blocks: the first call asks to sleep, then none is made
    EXPECT_TRUE(audio.sleeping());
    ASSERT_EQ(audio.log().size(), 1u);
    const pxhost::HostCall& sleep = audio.log()[0];
    EXPECT_EQ(sleep.code, HOST_SLEEP);
    EXPECT_EQ(sleep.index, 0);
    EXPECT_EQ(sleep.value, 0);
    EXPECT_EQ(sleep.ptr, 0);
    EXPECT_EQ(std::bit_cast<uint32_t>(sleep.opt), 0u);
    // Every processing call asks again, whatever the stretch.
    audio.processStretch(10, 7);
    audio.processStretch(0, 64);
    EXPECT_EQ(audio.count(HOST_SLEEP), 3u);
    EXPECT_TRUE(audio.findings().empty());
    EXPECT_EQ(audio.close(), 1);
}

// ---- The GUI host log -------------------------------------------------------------

struct TextWrite {
    int32_t pin;
    std::string text;
    bool operator==(const TextWrite&) const = default;
};

inline std::vector<TextWrite> textWrites(const pxhost::GuiInstance& gui) {
    std::vector<TextWrite> writes;
    for (const pxhost::GuiCall& call : gui.log()) {
        if (call.opcode == GUIHOST_SET_PIN_TEXT) {
            writes.push_back({call.index, call.text});
        }
    }
    return writes;
}

inline void PrintTo(const TextWrite& w, std::ostream* os) {
    *os << "(pin " << w.pin << ", \"" << w.text << "\")";
}

// A numeric write: the integer argument and the float argument's bits.
struct ValueWrite {
    int32_t pin;
    int32_t value;
    uint32_t opt_bits;
    bool operator==(const ValueWrite&) const = default;
};

inline ValueWrite intWrite(int32_t pin, int32_t value) { return {pin, value, 0u}; }
inline ValueWrite floatWrite(int32_t pin, float value) {
    return {pin, 0, std::bit_cast<uint32_t>(value)};
}

inline void PrintTo(const ValueWrite& w, std::ostream* os) {
    *os << "(pin " << w.pin << ", value " << w.value << ", opt " << std::bit_cast<float>(w.opt_bits)
        << ")";
}

inline std::vector<ValueWrite> valueWrites(const pxhost::GuiInstance& gui) {
    std::vector<ValueWrite> writes;
    for (const pxhost::GuiCall& call : gui.log()) {
        if (call.opcode == GUIHOST_SET_PIN_VALUE) {
            writes.push_back({call.index, call.value, std::bit_cast<uint32_t>(call.opt)});
        }
    }
    return writes;
}

// The index of every GUIHOST_SET_IDLE, in order (1 on, 0 off).
inline std::vector<int32_t> idleSwitches(const pxhost::GuiInstance& gui) {
    std::vector<int32_t> switches;
    for (const pxhost::GuiCall& call : gui.log()) {
        if (call.opcode == GUIHOST_SET_IDLE) {
            switches.push_back(call.index);
        }
    }
    return switches;
}

// Every GUIHOST_SET_IDLE carries value 0, no pointer and 0.0.
inline void expectIdleCallsWellFormed(const pxhost::GuiInstance& gui) {
    for (const pxhost::GuiCall& call : gui.log()) {
        if (call.opcode == GUIHOST_SET_IDLE) {
            EXPECT_TRUE(call.index == 0 || call.index == 1);
            EXPECT_EQ(call.value, 0);
            EXPECT_EQ(call.ptr, 0);
            EXPECT_EQ(std::bit_cast<uint32_t>(call.opt), 0u);
        }
    }
}

// The opcodes of the log, in order.
inline std::vector<int32_t> opcodes(const pxhost::GuiInstance& gui) {
    std::vector<int32_t> codes;
    for (const pxhost::GuiCall& call : gui.log()) {
        codes.push_back(call.opcode);
    }
    return codes;
}

// The GUI side of a module whose work is all on the audio side: it switches idle off
// when initialised (whatever the flag) and when destroyed, and never on.
inline void checkGuiKeepsIdleOff(std::string_view module) {
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "Initialise(true)" : "Initialise(false)");
        pxhost::GuiInstance gui(utilkit(), row(module));
        ASSERT_TRUE(gui.valid());
        gui.initialise(flag);
        EXPECT_EQ(idleSwitches(gui), std::vector<int32_t>{0});
        EXPECT_FALSE(gui.idleOn());
        EXPECT_EQ(gui.request(GUI_IDLE), 1) << "an idle request, were one sent, answers true";
        EXPECT_EQ(gui.close(), 1);
        EXPECT_EQ(idleSwitches(gui), (std::vector<int32_t>{0, 0}));
        expectIdleCallsWellFormed(gui);
        EXPECT_TRUE(valueWrites(gui).empty());
    }
}

}  // namespace zk_support
