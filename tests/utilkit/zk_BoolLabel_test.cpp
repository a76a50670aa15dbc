// zk_BoolLabel through the reference host.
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

// Brings the label to idle on for the GUI-side test every module shares.
void selectFirstLabel(pxhost::GuiInstance& gui) {
    // Literal pin numbers, because the named constants stand further down; they must agree with
    // kDescription, kSelection, kTimeOut and kFirstBool.
    gui.presetText(0, "A:,B:,");   // Description
    gui.presetText(1, "on,off,");  // Selection
    // A positive Time-Out keeps idle on after the selection. With 0, the first idle call would
    // switch it off again.
    gui.presetInt(22, 3);          // Time-Out
    gui.setInt(5, 1);              // the first Bool
}
const bool kGuiSide = declareGuiSide("zk_BoolLabel", {.wake = selectFirstLabel, .idle_on = true});

constexpr const char* kModule = "zk_BoolLabel";

constexpr int32_t kDescription = 0;
constexpr int32_t kSelection = 1;
// Two pins share the name "Output", one DR_IN and one DR_OUT. The module writes its text to both,
// so tests tell them apart by index.
constexpr int32_t kOutputIn = 2;
constexpr int32_t kOutputOut = 3;
constexpr int32_t kClear = 4;
constexpr int32_t kFirstBool = 5;
constexpr int32_t kDefaultText = 21;
constexpr int32_t kTimeOut = 22;

// Sixteen closed, empty fields, one for each Bool pin: what the module puts into an empty
// Description or Selection.
const std::string kSixteenCommas(16, ',');

// One showing of a text is two writes, always pin 2 before pin 3. Comparing with this list also
// proves that the text was written once and not repeated.
std::vector<TextWrite> outputs(const std::string& text) {
    return {{kOutputIn, text}, {kOutputOut, text}};
}

class ZkBoolLabel : public ::testing::Test {
protected:
    // No instance is built here, because the texts must be on the pins before initialise runs.
    // Tests call make(), or build a bare instance when they need empty pins.
    void SetUp() override { pxhost::HostClock::set(0); }

    // A GUI side initialised with the flag false over the given pins.
    void make(const std::string& description, const std::string& selection,
              const std::string& default_text, int32_t time_out) {
        // A second make() in the same test builds the new instance before the old one is
        // destroyed, and starts with a new count and idle state.
        gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(kModule));
        ASSERT_TRUE(gui->valid());
        ASSERT_EQ(gui->pinCount(), 23);
        // The presets come before initialise(false), which fills in any of the three texts that is
        // empty. A preset stores a value without notifying the module, unlike setText and setInt.
        gui->presetText(kDescription, description);
        gui->presetText(kSelection, selection);
        gui->presetText(kDefaultText, default_text);
        gui->presetInt(kTimeOut, time_out);
        gui->initialise(false);
        // Drops the calls made by initialise, including the texts it fills in, so a test sees just
        // what it causes itself.
        gui->clearLog();
    }

    // Setting a pin that is already 1 selects it again, as TimeOutOneAndTen does with the first
    // Bool.
    void select(int32_t bool_pin) { gui->setInt(bool_pin, 1); }

    std::unique_ptr<pxhost::GuiInstance> gui;
};

TEST_F(ZkBoolLabel, PinTable) {
    std::vector<ExpectedPin> pins{
        {"Description", DR_IN, DT_TEXT, IO_UI_COMMUNICATION},
        {"Selection", DR_IN, DT_TEXT, IO_UI_COMMUNICATION},
        {"Output", DR_IN, DT_TEXT, IO_UI_COMMUNICATION},
        {"Output", DR_OUT, DT_TEXT, IO_UI_COMMUNICATION},
        {"Clear", DR_OUT, DT_BOOL, IO_UI_COMMUNICATION},
    };
    // The Bools take pins 5 to 20, which puts Default Text at 21 and Time-Out at 22.
    for (int k = 0; k < 16; ++k) {
        pins.push_back({"Bool", DR_OUT, DT_BOOL, IO_UI_COMMUNICATION});
    }
    pins.push_back({"Default Text", DR_IN, DT_TEXT, IO_UI_COMMUNICATION});
    pins.push_back({"Time-Out", DR_IN, DT_INT, IO_UI_COMMUNICATION});
    checkPinTable(kModule, pins);
}

TEST_F(ZkBoolLabel, AudioSideSleeps) { checkAudioSideSleeps(kModule); }

TEST_F(ZkBoolLabel, FreshInstanceFillsEmptyPins) {
    // Built without make(), so the text pins are still empty when initialise runs.
    gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(kModule));
    gui->initialise(false);
    EXPECT_EQ(gui->getText(kDescription), kSixteenCommas);
    EXPECT_EQ(gui->getText(kSelection), kSixteenCommas);
    EXPECT_EQ(gui->getText(kDefaultText), "default text");
    const std::vector<TextWrite> writes = textWrites(*gui);
    // Must stop the test when there are fewer writes: the indexing and begin() + 3 below need
    // three.
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[0], (TextWrite{kDescription, kSixteenCommas}));
    EXPECT_EQ(writes[1], (TextWrite{kSelection, kSixteenCommas}));
    // Default Text has to be filled in last. Its notification shows the text only if both lists
    // are non-empty, as EmptyListMakesEveryChangeIneffective checks; written first, it would show
    // nothing.
    EXPECT_EQ(writes[2], (TextWrite{kDefaultText, "default text"}));
    // The host notifies the module's write of Default Text, which shows it.
    EXPECT_EQ(std::vector<TextWrite>(writes.begin() + 3, writes.end()), outputs("default text"));
    ASSERT_FALSE(idleSwitches(*gui).empty());
    EXPECT_EQ(idleSwitches(*gui).front(), 0);  // idle off first
    EXPECT_FALSE(gui->idleOn());
    expectIdleCallsWellFormed(*gui);
}

TEST_F(ZkBoolLabel, InitialiseTrueWritesNoPin) {
    gui = std::make_unique<pxhost::GuiInstance>(utilkit(), row(kModule));
    // With the flag true the texts are neither read nor filled in; switching idle off is the one
    // part both flags share.
    gui->initialise(true);
    EXPECT_EQ(gui->count(GUIHOST_SET_PIN_TEXT), 0u);
    EXPECT_EQ(gui->count(GUIHOST_GET_PIN_TEXT), 0u);
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{0});
    EXPECT_EQ(gui->getText(kDescription), "");
}

TEST_F(ZkBoolLabel, InitialiseKeepsNonEmptyPins) {
    make("a,b", "c,d", "dflt", 3);
    EXPECT_EQ(gui->getText(kDescription), "a,b");
    EXPECT_EQ(gui->getText(kSelection), "c,d");
    EXPECT_EQ(gui->getText(kDefaultText), "dflt");
}

TEST_F(ZkBoolLabel, SelectionLabels) {
    make("A:,B:,", "on,off,", "dflt", 3);
    // Bool pin 5 + n joins field n of Description to field n of Selection: pin 5 gives "A:" and
    // "on", pin 6 gives "B:" and "off".
    select(kFirstBool);
    EXPECT_EQ(textWrites(*gui), outputs("A:on"));
    EXPECT_EQ(gui->getText(kOutputIn), "A:on");
    EXPECT_EQ(gui->getText(kOutputOut), "A:on");
    EXPECT_TRUE(gui->idleOn());
    gui->clearLog();
    select(kFirstBool + 1);
    EXPECT_EQ(textWrites(*gui), outputs("B:off"));
    // A field the lists do not have is empty.
    gui->clearLog();
    // Field 15 is missing from both lists, but the selection still counts: the empty label is
    // written over "B:off".
    select(kFirstBool + 15);
    EXPECT_EQ(textWrites(*gui), outputs(""));
    expectIdleCallsWellFormed(*gui);
}

TEST_F(ZkBoolLabel, LastFieldWithoutClosingComma) {
    make("a,b", "x,y", "dflt", 3);
    select(kFirstBool + 1);
    EXPECT_EQ(textWrites(*gui), outputs("by"));
}

TEST_F(ZkBoolLabel, FieldsAreTakenAsTheyStand) {
    // Commas split even inside quotes, and blanks and quotes are kept. Description has the fields
    // [ a ], [ "b], [c" ] and a last blank one.
    make(" a , \"b,c\" ", "1,2,3,4", "dflt", 3);
    select(kFirstBool);
    EXPECT_EQ(textWrites(*gui), outputs(" a 1"));
    gui->clearLog();
    select(kFirstBool + 1);
    EXPECT_EQ(textWrites(*gui), outputs(" \"b2"));
    gui->clearLog();
    select(kFirstBool + 2);
    EXPECT_EQ(textWrites(*gui), outputs("c\" 3"));
}

TEST_F(ZkBoolLabel, DefaultListsGiveEmptyLabelAndStartTheCount) {
    make("", "", "", 2);  // Initialise fills the defaults
    gui->clearLog();
    // An empty label is no reason to skip the count: with Time-Out 2 the default text follows on
    // the third idle call.
    select(kFirstBool + 7);
    EXPECT_EQ(textWrites(*gui), outputs(""));
    EXPECT_TRUE(gui->idleOn());
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(10), 3);
    EXPECT_EQ(textWrites(*gui), outputs("default text"));
}

TEST_F(ZkBoolLabel, BoolToFalseChangesNothing) {
    make("A:,B:,", "on,off,", "dflt", 3);
    select(kFirstBool);
    gui->idleFor(2);
    gui->clearLog();
    gui->setInt(kFirstBool, 0);
    gui->setInt(kFirstBool + 1, 0);
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_EQ(gui->count(GUIHOST_SET_IDLE), 0u);
    EXPECT_EQ(gui->getText(kOutputIn), "A:on");
    // The count went on: two idle calls were made before, two more end it.
    EXPECT_EQ(gui->idleFor(10), 2);
    EXPECT_EQ(textWrites(*gui), outputs("dflt"));
}

TEST_F(ZkBoolLabel, BoolValueOtherThanOneChangesNothing) {
    make("A:,B:,", "on,off,", "dflt", 3);
    // A Bool selects when it is exactly 1, not when it is merely non-zero.
    gui->setInt(kFirstBool, 2);
    gui->setInt(kFirstBool, -1);
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_FALSE(gui->idleOn());
}

TEST_F(ZkBoolLabel, TimeOutThreeWritesOnTheFourthIdleCall) {
    make("A:,B:,", "on,off,", "dflt", 3);
    select(kFirstBool);
    gui->clearLog();
    // Each idle call sets the count to (count + 1) mod (Time-Out + 1), here 1, 2, 3 and then 0.
    // Reaching 0 writes the default text and switches idle off. The last host call of a counting
    // step reads a pin value: Time-Out is fetched anew each time, not remembered.
    for (int call = 1; call <= 3; ++call) {
        EXPECT_TRUE(gui->idle());
        EXPECT_EQ(gui->log().back().opcode, GUIHOST_GET_PIN_VALUE);
        EXPECT_TRUE(textWrites(*gui).empty()) << "idle call " << call;
        EXPECT_TRUE(gui->idleOn());
    }
    // OnIdle answers true: GUI_IDLE answers 1.
    EXPECT_EQ(gui->request(GUI_IDLE), 1);
    EXPECT_EQ(textWrites(*gui), outputs("dflt"));
    EXPECT_FALSE(gui->idleOn());
    EXPECT_EQ(idleSwitches(*gui), std::vector<int32_t>{0});
}

TEST_F(ZkBoolLabel, TimeOutOneAndTen) {
    make("A:,B:,", "on,off,", "dflt", 1);
    select(kFirstBool);
    gui->clearLog();
    // idleFor answers the number of idle calls made and stops once idle is off, so 100 is just a
    // limit. With Time-Out 1 the count goes 1, then 2 mod 2 = 0: two calls.
    EXPECT_EQ(gui->idleFor(100), 2);
    EXPECT_EQ(textWrites(*gui), outputs("dflt"));
    gui->setInt(kTimeOut, 10);
    select(kFirstBool);
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(100), 11);
    EXPECT_EQ(textWrites(*gui), outputs("dflt"));
}

TEST_F(ZkBoolLabel, TimeOutZeroOrNegativeSwitchesIdleOff) {
    // Values of 0 or less end the count without writing the default text. They need a case of
    // their own: 0 would give a remainder of 0 at once and write the text, and -1 would make the
    // divisor 0.
    for (const int32_t time_out : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(time_out);
        make("A:,B:,", "on,off,", "dflt", time_out);
        select(kFirstBool);
        gui->clearLog();
        EXPECT_EQ(gui->request(GUI_IDLE), 1);
        EXPECT_FALSE(gui->idleOn());
        EXPECT_TRUE(textWrites(*gui).empty());
        EXPECT_EQ(gui->getText(kOutputIn), "A:on");  // the label stays
    }
}

TEST_F(ZkBoolLabel, SecondSelectionRestartsTheCount) {
    make("A:,B:,", "on,off,", "dflt", 3);
    select(kFirstBool);
    // Leaves the count at 3, one call short of the end. If the second selection did not reset it,
    // the default text would come after one call instead of four.
    gui->idleFor(3);
    select(kFirstBool + 1);
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(100), 4);
    EXPECT_EQ(textWrites(*gui), outputs("dflt"));
}

TEST_F(ZkBoolLabel, ClearToFalseWritesTheDefaultAtOnce) {
    make("A:,B:,", "on,off,", "dflt", 3);
    select(kFirstBool);
    gui->idleFor(1);
    gui->clearLog();
    // Clear acts on the change back to 0, so setting 1 writes nothing yet.
    gui->setInt(kClear, 1);
    EXPECT_TRUE(textWrites(*gui).empty());
    gui->setInt(kClear, 0);
    EXPECT_EQ(textWrites(*gui), outputs("dflt"));
    // The count and the idle state are not touched: it still ends with a second write.
    EXPECT_EQ(gui->count(GUIHOST_SET_IDLE), 0u);
    EXPECT_TRUE(gui->idleOn());
    gui->clearLog();
    // One of the four calls was made before Clear, so three remain. They end in a second write of
    // the same text.
    EXPECT_EQ(gui->idleFor(100), 3);
    EXPECT_EQ(textWrites(*gui), outputs("dflt"));
}

TEST_F(ZkBoolLabel, DefaultTextChangeIsShownAtOnce) {
    make("A:,B:,", "on,off,", "dflt", 3);
    // This change writes to the outputs directly; it neither starts a count nor restarts a running
    // one.
    gui->setText(kDefaultText, "new default");
    EXPECT_EQ(textWrites(*gui), outputs("new default"));
    EXPECT_FALSE(gui->idleOn());  // no count is started
    select(kFirstBool);
    gui->idleFor(1);
    gui->clearLog();
    gui->setText(kDefaultText, "other");
    EXPECT_EQ(textWrites(*gui), outputs("other"));
    EXPECT_EQ(gui->count(GUIHOST_SET_IDLE), 0u);
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(100), 3);
    // The text written at the end is the one on the pin by then, not the "dflt" that stood there
    // when the count began.
    EXPECT_EQ(textWrites(*gui), outputs("other"));
}

TEST_F(ZkBoolLabel, EmptyListMakesEveryChangeIneffective) {
    make("A:,B:,", "on,off,", "dflt", 3);
    // Emptied by a preset, so the module is not notified and finds the empty list only at the next
    // change. Either list being empty is enough: the second half of the test swaps the roles.
    gui->presetText(kSelection, "");
    gui->clearLog();
    select(kFirstBool);
    gui->setInt(kClear, 0);
    gui->setText(kDefaultText, "x");
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_FALSE(gui->idleOn());
    gui->presetText(kSelection, "on,off");
    gui->presetText(kDescription, "");
    select(kFirstBool);
    gui->setInt(kClear, 0);
    EXPECT_TRUE(textWrites(*gui).empty());
}

TEST_F(ZkBoolLabel, RunningCountEndsEvenWithAnEmptyList) {
    make("A:,B:,", "on,off,", "dflt", 2);
    select(kFirstBool);
    // The lists matter when a pin changes, not on an idle call, so a count already running still
    // reaches its end: 1, 2, then 3 mod 3 = 0.
    gui->presetText(kSelection, "");
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(100), 3);
    EXPECT_EQ(textWrites(*gui), outputs("dflt"));
}

TEST_F(ZkBoolLabel, FieldContributesAtMostOneHundredCharacters) {
    // The limit holds for each field by itself, not for the whole label: 100 characters of
    // Description plus "s" make 101, and all are written.
    const std::string long_field(120, 'd');
    make(long_field + ",x", "s,y", "dflt", 3);
    select(kFirstBool);
    EXPECT_EQ(textWrites(*gui), outputs(std::string(100, 'd') + "s"));
    gui->clearLog();
    // Field 0 has exactly 100 characters and passes whole; field 1 has 101 and loses its last.
    make("a,b", std::string(100, 's') + "," + std::string(101, 't'), "dflt", 3);
    select(kFirstBool);
    EXPECT_EQ(textWrites(*gui), outputs("a" + std::string(100, 's')));
    gui->clearLog();
    select(kFirstBool + 1);
    EXPECT_EQ(textWrites(*gui), outputs("b" + std::string(100, 't')));
}

// Our choice: Description and Selection are cut to their
// first 1024 characters, like the module's 1024-character buffers.
TEST_F(ZkBoolLabel, ListsAreCutTo1024Characters) {
    // Comma at 1022, field 1 starts at 1023: only its first character is kept.
    const std::string description = std::string(1022, 'a') + ",BCDEFG,Z";
    // The comma is the 1023rd character and "B" the 1024th, so "CDEFG,Z" is cut off. That removes
    // field 2 of Description altogether, while Selection still gives its "3".
    make(description, "1,2,3", "dflt", 3);
    select(kFirstBool + 1);
    EXPECT_EQ(textWrites(*gui), outputs("B2"));
    gui->clearLog();
    select(kFirstBool + 2);  // past the cut: empty
    EXPECT_EQ(textWrites(*gui), outputs("3"));
    gui->clearLog();
    // A list of exactly 1024 characters passes whole.
    make("p,q,r", std::string(1021, 's') + ",XY", "dflt", 3);
    // 1021 letters, the comma and "XY" make 1024. The next list has one more character, "Z", and
    // gives the same label because the Z is dropped.
    select(kFirstBool + 1);
    EXPECT_EQ(textWrites(*gui), outputs("qXY"));
    gui->clearLog();
    make("p,q,r", std::string(1021, 's') + ",XYZ", "dflt", 3);
    select(kFirstBool + 1);
    EXPECT_EQ(textWrites(*gui), outputs("qXY"));
}

// Our choice: a default text of 100 characters or more is
// cut to 99, as by the 100-character buffer that holds the terminator.
TEST_F(ZkBoolLabel, DefaultTextIsCutTo99Characters) {
    const std::string d99(99, 'k');
    // The three ways to show the default text, Clear, a change of Default Text and the end of the
    // count, are each tried with a text, and the two longer ones must be cut alike.
    make("A:,B:,", "on,off,", d99, 1);
    gui->setInt(kClear, 0);
    EXPECT_EQ(textWrites(*gui), outputs(d99));
    gui->clearLog();
    // The 100th character differs from the rest, so a text cut one place too late would show an
    // "n".
    const std::string d100 = std::string(99, 'm') + "n";
    gui->setText(kDefaultText, d100);
    EXPECT_EQ(textWrites(*gui), outputs(std::string(99, 'm')));
    gui->clearLog();
    // Preset rather than set, so that the one write checked below comes from Clear and not from a
    // notification of Default Text.
    gui->presetText(kDefaultText, std::string(5000, 'w'));
    gui->setInt(kClear, 0);
    EXPECT_EQ(textWrites(*gui), outputs(std::string(99, 'w')));
    gui->clearLog();
    select(kFirstBool);
    gui->idleFor(10);
    EXPECT_EQ(textWrites(*gui), (std::vector<TextWrite>{{kOutputIn, "A:on"},
                                                        {kOutputOut, "A:on"},
                                                        {kOutputIn, std::string(99, 'w')},
                                                        {kOutputOut, std::string(99, 'w')}}));
}

TEST_F(ZkBoolLabel, TimeOutChangedWhileCounting) {
    make("A:,B:,", "on,off,", "dflt", 10);
    select(kFirstBool);
    gui->idleFor(4);  // count at 4
    gui->clearLog();
    gui->setInt(kTimeOut, 2);  // no immediate effect: the notification reads three texts
    EXPECT_EQ(gui->log().size(), 3u);
    EXPECT_EQ(gui->count(GUIHOST_GET_PIN_TEXT), 3u);
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_TRUE(gui->idleOn());
    // The count keeps the remainder, not the sum, so it is now 2 and the next call starts from
    // there. A count of 4 already past the new Time-Out does not end at once; it ends when the
    // remainder reaches 0.
    gui->idle();  // 5 mod 3 = 2
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_TRUE(gui->idleOn());
    gui->idle();  // 3 mod 3 = 0
    EXPECT_EQ(textWrites(*gui), outputs("dflt"));
    EXPECT_FALSE(gui->idleOn());
}

// Our choice: Time-Out + 1 is computed in 64 bits, so a
// Time-Out of INT32_MAX counts without overflow.
TEST_F(ZkBoolLabel, TimeOutOfInt32MaxDoesNotOverflow) {
    // The divisor is 2147483648, one more than an int32_t holds, so the first three calls simply
    // count 1, 2, 3.
    make("A:,B:,", "on,off,", "dflt", INT32_MAX);
    select(kFirstBool);
    gui->clearLog();
    EXPECT_EQ(gui->idleFor(3), 3);
    EXPECT_TRUE(textWrites(*gui).empty());
    EXPECT_TRUE(gui->idleOn());
    gui->setInt(kTimeOut, 1);  // count 3: next call gives 4 mod 2 = 0
    gui->idle();
    EXPECT_EQ(textWrites(*gui), outputs("dflt"));
    EXPECT_FALSE(gui->idleOn());
}

// Clear acts only when it changes to 0: any other value, 1 or not, leaves the label, the
// count and the idle state alone.
TEST_F(ZkBoolLabel, ClearValuesOtherThanZeroDoNothing) {
    // 256 has a zero low byte, so a test of that byte alone would take it for 0. The 1 shows that
    // the usual "on" value does nothing either.
    for (const int32_t value : {2, -1, 255, 256, INT32_MIN, INT32_MAX, 1}) {
        SCOPED_TRACE("Clear " + std::to_string(value));
        // SetUp runs once for the whole test, so each round resets the clock itself, and make()
        // gives it a new instance.
        pxhost::HostClock::set(0);
        make("A:,B:,", "on,off,", "dflt", 3);
        select(kFirstBool);  // shows "A:on" and starts the count
        ASSERT_EQ(gui->getText(kOutputOut), "A:on");
        ASSERT_TRUE(gui->idleOn());

        gui->clearLog();
        gui->setInt(kClear, value);
        EXPECT_TRUE(textWrites(*gui).empty());
        EXPECT_EQ(gui->count(GUIHOST_SET_IDLE), 0u);
        EXPECT_EQ(gui->getText(kOutputOut), "A:on");
        // The count runs on untouched: the default text comes on the fourth idle call.
        EXPECT_EQ(gui->idleFor(100), 4);
        EXPECT_EQ(gui->getText(kOutputIn), "dflt");
        EXPECT_EQ(gui->getText(kOutputOut), "dflt");
    }
}

}  // namespace
