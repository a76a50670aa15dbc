// zk_TextPass2 through the reference host.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gui_instance.h"
#include "host_clock.h"
#include "zk_gui_side.h"
#include "zk_module_support.h"

namespace {

using namespace zk_support;

// Brings the text relay to idle on for the GUI-side test every module shares.
void copyText(pxhost::GuiInstance& gui) {
    gui.presetInt(3, 3);     // TIMEOUT
    gui.setText(0, "text");  // INPUT, copied in MODE Left 2 Right
}
const bool kGuiSide = declareGuiSide("zk_TextPass2", {.wake = copyText, .idle_on = true});

constexpr const char* kModule = "zk_TextPass2";

constexpr int32_t kInput = 0;
constexpr int32_t kOutput = 1;
constexpr int32_t kMode = 2;
constexpr int32_t kTimeOut = 3;
constexpr int32_t kDefText = 4;

class ZkTextPass2 : public ::testing::Test {
protected:
    void SetUp() override { pxhost::HostClock::set(0); }

    void make(int32_t mode, int32_t time_out, const std::string& def_text) {
        gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(kModule));
        ASSERT_TRUE(gui->valid());
        ASSERT_EQ(gui->pinCount(), 5);
        gui->presetInt(kMode, mode);
        gui->presetInt(kTimeOut, time_out);
        gui->presetText(kDefText, def_text);
        gui->initialise(false);
        gui->clearLog();
    }

    std::unique_ptr<pxhost::GuiInstance> gui;
};

TEST_F(ZkTextPass2, PinTable) {
    checkPinTable(kModule, {
                               {"INPUT", DR_IN, DT_TEXT, IO_UI_COMMUNICATION},
                               {"OUTPUT", DR_OUT, DT_TEXT, IO_UI_COMMUNICATION},
                               {"MODE", DR_IN, DT_ENUM, IO_UI_COMMUNICATION, nullptr,
                                "Left 2 Right=0,Right 2 Left=1"},
                               {"TIMEOUT", DR_IN, DT_INT, IO_UI_COMMUNICATION},
                               {"DEF TEXT", DR_IN, DT_TEXT, IO_UI_COMMUNICATION},
                           });
}

TEST_F(ZkTextPass2, AudioSideSleeps) { checkAudioSideSleeps(kModule); }

TEST_F(ZkTextPass2, InitialiseSwitchesIdleOffAndWritesNothing) {
    for (const bool flag : {false, true}) {
        gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(kModule));
        gui->initialise(flag);
        EXPECT_EQ(opcodes(*gui), std::vector<int32_t>{GUIHOST_SET_IDLE});
        EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{0});
    }
}

TEST_F(ZkTextPass2, LeftToRightCopiesInputToOutput) {
    make(0, 3, "def");
    gui->setText(kInput, "hello");
    EXPECT_EQ(gui->getText(kOutput), "hello");
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, "hello"}}));
    EXPECT_TRUE(gui->idleOn());
    // m_busy: the host's notification of the write to OUTPUT, made from inside it,
    // is ignored at once: no host call comes between the write and the idle switch.
    EXPECT_EQ(opcodes(*gui), (std::vector<int32_t>{GUIHOST_GET_PIN_VALUE, GUIHOST_GET_PIN_TEXT,
                                                   GUIHOST_SET_PIN_TEXT, GUIHOST_SET_IDLE}));
    EXPECT_EQ(gui->log()[0].index, kMode);
    EXPECT_EQ(gui->log()[1].index, kInput);
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{1});
    expectIdleCallsWellFormed(*gui);
    // m_busy is back at 0: the next copy works the same way.
    gui->clearLog();
    gui->setText(kInput, "again");
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, "again"}}));
    EXPECT_EQ(gui->log().size(), 4u);
}

TEST_F(ZkTextPass2, LeftToRightDoesNotCopyOutput) {
    make(0, 3, "def");
    gui->setText(kOutput, "elsewhere");
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_EQ(gui->getText(kInput), "");
    EXPECT_FALSE(gui->idleOn());
}

TEST_F(ZkTextPass2, RightToLeftCopiesOutputToInput) {
    make(1, 3, "def");
    gui->setText(kOutput, "back");
    EXPECT_EQ(gui->getText(kInput), "back");
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kInput, "back"}}));
    EXPECT_TRUE(gui->idleOn());
    EXPECT_EQ(opcodes(*gui), (std::vector<int32_t>{GUIHOST_GET_PIN_VALUE, GUIHOST_GET_PIN_TEXT,
                                                   GUIHOST_SET_PIN_TEXT, GUIHOST_SET_IDLE}));
    gui->clearLog();
    gui->setText(kInput, "not copied");
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_EQ(gui->getText(kOutput), "back");
}

TEST_F(ZkTextPass2, OtherModeCopiesNothingAndTimeOutWritesNothing) {
    make(0, 2, "def");
    gui->setText(kInput, "x");  // a copy in mode 0 starts the count
    gui->setInt(kMode, 2);      // MODE changes are ignored
    gui->clearLog();
    gui->setText(kInput, "y");
    gui->setText(kOutput, "z");
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_EQ(gui->idleFor(10), 2);
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_FALSE(gui->idleOn());
}

TEST_F(ZkTextPass2, TimeOutZeroOrNegative) {
    for (const int32_t time_out : {0, -5, INT32_MIN}) {
        SCOPED_TRACE(time_out);
        make(0, time_out, "def");
        gui->setText(kInput, "x");
        gui->clearLog();
        EXPECT_EQ(gui->request(GUI_IDLE), 1);
        EXPECT_FALSE(gui->idleOn());
        EXPECT_TRUE(textWrites(*gui).empty());
        EXPECT_EQ(gui->getText(kOutput), "x");
    }
}

TEST_F(ZkTextPass2, TimeOutThreeInLeftToRight) {
    make(0, 3, "def");
    gui->setText(kInput, "x");
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(2), 2);
    EXPECT_TRUE(textWrites(*gui).empty());
    // A copy after the second idle call restarts the count.
    gui->setText(kInput, "y");
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(2), 2);
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_EQ(gui->request(GUI_IDLE), 1);  // the third after the copy
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, "def"}}));
    EXPECT_FALSE(gui->idleOn());
    EXPECT_EQ(gui->getText(kInput), "y");
    // m_busy around the write: the notification of OUTPUT makes no host call.
    const auto& log = gui->log();
    size_t write = 0;
    while (log[write].opcode != GUIHOST_SET_PIN_TEXT) {
        ++write;
    }
    ASSERT_LT(write + 1, log.size());
    EXPECT_EQ(log[write + 1].opcode, GUIHOST_SET_IDLE);
    EXPECT_EQ(log[write + 1].index, 0);
}

TEST_F(ZkTextPass2, TimeOutOneFiresOnTheFirstIdleCall) {
    make(1, 1, "def");
    gui->setText(kOutput, "x");
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(10), 1);
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kInput, "def"}}));
    EXPECT_EQ(gui->getText(kOutput), "x");
}

TEST_F(ZkTextPass2, TimeOutInRightToLeftWritesInputUnderGuard) {
    make(1, 2, "fallback");
    gui->setText(kOutput, "x");
    gui->idle();
    gui->clearLog();
    gui->idle();
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kInput, "fallback"}}));
    // TIMEOUT read twice, DEF TEXT, MODE, the write (its notification ignored), idle off.
    EXPECT_EQ(opcodes(*gui), (std::vector<int32_t>{GUIHOST_GET_PIN_VALUE, GUIHOST_GET_PIN_VALUE,
                                                   GUIHOST_GET_PIN_TEXT, GUIHOST_GET_PIN_VALUE,
                                                   GUIHOST_SET_PIN_TEXT, GUIHOST_SET_IDLE}));
    EXPECT_FALSE(gui->idleOn());
}

TEST_F(ZkTextPass2, CountIsNotResetAtTheTimeOut) {
    make(0, 2, "def");
    gui->setText(kInput, "x");
    EXPECT_EQ(gui->idleFor(10), 2);
    gui->clearLog();
    // A stray idle call after the time-out: the count (3) is still past TIMEOUT.
    EXPECT_EQ(gui->request(GUI_IDLE), 1);
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, "def"}}));
    // The next copy resets it.
    gui->setText(kInput, "y");
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(10), 2);
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, "def"}}));
}

TEST_F(ZkTextPass2, DefTextChangeIsWrittenToOutputAtOnce) {
    make(0, 3, "def");
    gui->setText(kDefText, "new");
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, "new"}}));
    EXPECT_EQ(gui->count(GUIHOST_SET_IDLE), 0u);  // no count started
    EXPECT_FALSE(gui->idleOn());
    // Nor restarted while one runs.
    gui->setText(kInput, "x");
    gui->idleFor(2);
    gui->clearLog();
    gui->setText(kDefText, "newer");
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, "newer"}}));
    EXPECT_EQ(gui->count(GUIHOST_SET_IDLE), 0u);
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(10), 1);
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, "newer"}}));
}

TEST_F(ZkTextPass2, DefTextChangeInRightToLeftIsHandledAsAnOutputChange) {
    // m_busy stays 0 for this write, so the host's notification of OUTPUT is a change
    // of OUTPUT like any other: in mode 1 it is copied to INPUT and starts the count.
    make(1, 2, "def");
    gui->setText(kDefText, "shown");
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, "shown"}, {kInput, "shown"}}));
    EXPECT_TRUE(gui->idleOn());
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{1});
}

TEST_F(ZkTextPass2, EmptyDefTextWritesEmptyText) {
    make(0, 1, "");
    gui->setText(kInput, "x");
    gui->clearLog();
    gui->idle();
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, ""}}));
    EXPECT_EQ(gui->getText(kOutput), "");
}

TEST_F(ZkTextPass2, DefTextOf255IsWrittenWhole) {
    const std::string text(255, 'q');
    make(0, 1, text);
    gui->setText(kInput, "x");
    gui->clearLog();
    gui->idle();
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, text}}));
}

// Our choice: at the time-out a DEF TEXT of 256 characters
// or more is cut to its first 255 (the 256-byte buffer with its terminator). The
// immediate write on a change of DEF TEXT has no such buffer and writes it whole.
TEST_F(ZkTextPass2, DefTextOf256OrMoreIsCutTo255AtTheTimeOut) {
    for (const size_t length : {256u, 257u, 4096u}) {
        SCOPED_TRACE(length);
        std::string text(length, 'r');
        text[254] = 'E';  // the last character kept
        make(1, 1, "");
        gui->presetText(kDefText, text);
        gui->setText(kOutput, "x");
        gui->clearLog();
        gui->idle();
        EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kInput, text.substr(0, 255)}}));
    }
    make(0, 1, "");
    const std::string text(300, 's');
    gui->setText(kDefText, text);
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutput, text}}));
}

TEST_F(ZkTextPass2, ModeAndTimeOutChangesAreIgnored) {
    make(0, 3, "def");
    gui->setInt(kMode, 1);
    gui->setInt(kTimeOut, 7);
    EXPECT_TRUE(gui->log().empty());
}

}  // namespace
