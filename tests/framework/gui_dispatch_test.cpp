// The GUI request table and the GUI host helpers, through the GUI probe plug-in and a
// host whose answers each test scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui_probe_protocol.h"
#include "loaded_plugin.h"
#include "px_codes.h"
#include "px_records.h"

namespace {

using namespace gui_probe;

// Passed to makeModule as the kind. A record made with it is cast to PXGUI_struct_base, so the
// value and the cast in the constructor belong together.
constexpr int32_t kKindGui = 2;

// One callback as the host received it. The float argument is kept as its bits, so patterns that
// are NaN or subnormal can be compared exactly. ptr is kept only as an address; characters are
// copied into extra or name during the callback, so the tests do not depend on the plug-in keeping
// its text alive.
struct Call {
    int32_t opcode = 0;
    int32_t index = 0;
    int32_t value = 0;
    void* ptr = nullptr;
    uint32_t opt_bits = 0;
    std::u16string extra;  // kReportExtraData: the characters reported
    std::string name;      // GUIHOST_ADD_PLUG: the name passed; kReportText: the text
};

// A GUI host that logs every callback and answers as the test says (0 by default).
class ScriptedHost {
public:
    using Answer = std::function<intptr_t(int32_t opcode, int32_t index, int32_t value, void* ptr)>;

    // Passes its own address as the host pointer, which is how the static callback finds this
    // object again. A failed makeModule leaves m_record null, and request() needs a record that is
    // not null.
    explicit ScriptedHost(int32_t row) {
        m_record = static_cast<PXGUI_struct_base*>(
            pxtest::fixture("gui_probe")
                .makeModule(row, kKindGui, reinterpret_cast<void*>(&ScriptedHost::callback), this));
    }
    // Closes the record only if the test has not done so, since request() clears m_record on
    // GUI_CLOSE. The log and the answer function still exist while this body runs, so callbacks
    // made during the close have somewhere to go.
    ~ScriptedHost() {
        if (m_record != nullptr) {
            request(GUI_CLOSE);
        }
    }
    // The record holds this object's address. A copy would share the record, close it a second
    // time, and see none of its callbacks.
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    PXGUI_struct_base* record() const { return m_record; }

    intptr_t request(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
        const intptr_t answer = m_record->dispatch_entry(m_record, opcode, index, value, ptr, opt);
        // The close destroys the object behind the record, so the pointer is dropped at once and
        // the destructor does not close again. The answer was stored beforehand, so it can still
        // be returned.
        if (opcode == GUI_CLOSE) {
            m_record = nullptr;
        }
        return answer;
    }
    // The flags travel as the bits of the float argument. Converting the number instead would turn
    // 5 into 5.0f, whose bits are 0x40A00000.
    intptr_t requestWithFlags(int32_t opcode, int32_t x, int32_t y, void* wi, uint32_t flags) {
        return request(opcode, x, y, wi, std::bit_cast<float>(flags));
    }

    // Initialised before the constructor's body runs, so a callback made inside makeModule already
    // finds a callable answer and a log. A test that assigns its own function does so after
    // construction, so it affects later callbacks only.
    Answer answer = [](int32_t, int32_t, int32_t, void*) -> intptr_t { return 0; };
    std::vector<Call> calls;

    // Picks calls by exact opcode in order of arrival. It works for requests to the host, such as
    // GUIHOST_ADD_PLUG, as well as for the probe's reports.
    std::vector<Call> reports(int32_t opcode) const {
        std::vector<Call> found;
        for (const Call& c : calls) {
            if (c.opcode == opcode) {
                found.push_back(c);
            }
        }
        return found;
    }
    // Codes of the probe's reports, in order.
    std::vector<int32_t> reportCodes() const {
        std::vector<int32_t> codes;
        for (const Call& c : calls) {
            // Relies on the numbering: a code from kReportInitialise upwards counts as a report,
            // anything below it as a request to the host.
            if (c.opcode >= kReportInitialise) {
                codes.push_back(c.opcode);
            }
        }
        return codes;
    }

private:
    // Static, because the record stores a plain function pointer; the object comes back through
    // host_ptr.
    static intptr_t callback(PXGUI_struct_base* record, int32_t opcode, int32_t index,
                             int32_t value, void* ptr, float opt) {
        auto* host = static_cast<ScriptedHost*>(record->host_ptr);
        Call call{opcode, index, value, ptr, std::bit_cast<uint32_t>(opt), {}, {}};
        if (opcode == kReportExtraData) {
            // The index is the number of characters, so the copy needs no terminator and would
            // keep a NUL inside the text.
            call.extra.assign(static_cast<const char16_t*>(ptr), static_cast<size_t>(index));
        }
        // Building a std::string from a null pointer is undefined, so a null text leaves name
        // empty and shows only in ptr.
        if ((opcode == GUIHOST_ADD_PLUG || opcode == kReportText) && ptr != nullptr) {
            call.name = static_cast<const char*>(ptr);
        }
        // Logged before the answer is worked out, so the call is in the log whatever the scripted
        // function does.
        host->calls.push_back(call);
        return host->answer(opcode, index, value, ptr);
    }

    PXGUI_struct_base* m_record = nullptr;
};

// Any address will do: the framework only passes window descriptions through.
void* window(uintptr_t address) { return reinterpret_cast<void*>(address); }

TEST(GuiDispatch, InitialiseIsTrueOnlyForIndexOne) {
    const struct {
        int32_t index;
        int32_t flag;
    } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index));
        ScriptedHost host(kRowBaseIdle);
        ASSERT_NE(host.record(), nullptr);
        // The answer is 0 for true and false alike; the flag shows only in the report. Index 2
        // must be reported as 0, so the rule is equality with 1, not "not zero".
        EXPECT_EQ(host.request(GUI_INITIALISE, c.index), 0);
        const auto seen = host.reports(kReportInitialise);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].index, c.flag);
    }
}

TEST(GuiDispatch, ModuleMessageGivesTheValueFirstAndTheIndexSecond) {
    ScriptedHost host(kRowBaseIdle);
    int token = 0;
    // Index and value differ so that a missing swap shows: 3 and 7 go in, and the report has 7 as
    // its index and 3 as its value.
    EXPECT_EQ(host.request(GUI_MODULE_MSG, 3, 7, &token), 0);
    const auto seen = host.reports(kReportModuleMsg);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].index, 7);
    EXPECT_EQ(seen[0].value, 3);
    EXPECT_EQ(seen[0].ptr, &token);
}

TEST(GuiDispatch, MouseFlagsAreTheFloatsBitsAndThePointIsIndexThenValue) {
    const struct {
        int32_t request;
        int32_t report;
    } requests[] = {{GUI_LBUTTON_DOWN, kReportLButtonDown},
                    {GUI_LBUTTON_UP, kReportLButtonUp},
                    {GUI_MOUSE_MOVE, kReportMouseMove}};
    // Bit patterns that a conversion from the float's value would lose: small integers are
    // subnormal floats, 0x3F800000 is 1.0f and must not arrive as 1.
    const uint32_t flag_patterns[] = {0x00000005u, 0x00000001u, 0x3F800000u, 0x80000009u};
    for (const auto& r : requests) {
        for (const uint32_t flags : flag_patterns) {
            SCOPED_TRACE("request " + std::to_string(r.request) + " flags " +
                         std::to_string(flags));
            ScriptedHost host(kRowBaseIdle);
            EXPECT_EQ(host.requestWithFlags(r.request, 10, -20, window(0x1230), flags), 0);
            const auto seen = host.reports(r.report);
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].index, 10) << "x";
            EXPECT_EQ(seen[0].value, -20) << "y";
            EXPECT_EQ(seen[0].ptr, window(0x1230));
            EXPECT_EQ(seen[0].opt_bits, flags);
            // Compares the whole list of reports, so a request that ran a second operation as well
            // would fail here.
            EXPECT_EQ(host.reportCodes(), std::vector<int32_t>{r.report}) << "no other call";
        }
    }
}

TEST(GuiDispatch, PaintWindowAndConnectionRequestsReachTheirOperations) {
    // Paint passes its index through, here 0x4D2. The window requests are sent index 9 and must
    // report 0, which shows that their index is not handed on. The connection requests carry a pin
    // number, and -3 arrives unchanged.
    const struct {
        int32_t request;
        int32_t index;
        uintptr_t pointer;
        int32_t report;
        int32_t reported_index;
        uintptr_t reported_pointer;
    } cases[] = {
        {GUI_PAINT, 0x4D2, 0x5000, kReportPaint, 0x4D2, 0x5000},
        {GUI_WINDOW_OPEN, 9, 0x6000, kReportWindowOpen, 0, 0x6000},
        {GUI_WINDOW_CLOSE, 9, 0x7000, kReportWindowClose, 0, 0x7000},
        {GUI_NEW_CONNECTION, 4, 0, kReportNewConnection, 4, 0},
        {GUI_DISCONNECT, -3, 0, kReportDisconnect, -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.request));
        ScriptedHost host(kRowBaseIdle);
        EXPECT_EQ(host.request(c.request, c.index, 0, window(c.pointer)), 0);
        const auto seen = host.reports(c.report);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].index, c.reported_index);
        EXPECT_EQ(seen[0].ptr, window(c.reported_pointer));
        EXPECT_EQ(host.reportCodes(), std::vector<int32_t>{c.report});
    }
}

TEST(GuiDispatch, IdleAnswersWhatOnIdleReturned) {
    ScriptedHost base(kRowBaseIdle);
    EXPECT_EQ(base.request(GUI_IDLE), 0) << "the base OnIdle answers false";
    EXPECT_EQ(base.reports(kReportIdle).size(), 1u);
    // The second row differs in its OnIdle result, so an answer fixed at 0 would fail here.
    ScriptedHost busy(kRowBusyIdle);
    EXPECT_EQ(busy.request(GUI_IDLE), 1);
}

TEST(GuiDispatch, PinValueChangeNamesItsPinWhateverGetPinDoes) {
    ScriptedHost host(kRowBaseIdle);
    EXPECT_EQ(host.request(GUI_PIN_VALUE_CHANGE, 5), 0);
    const auto seen = host.reports(kReportPinChange);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].index, 5);
    EXPECT_EQ(seen[0].value, 1) << "the notified pin belongs to the object";
}

TEST(GuiDispatch, UnknownOpcodesAnswerZeroAndReachNothing) {
    // This row answers 1 to GUI_IDLE, so an unknown opcode that fell through to idle would not
    // answer 0.
    ScriptedHost host(kRowBusyIdle);
    for (const int32_t opcode : {13, 14, 100, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(host.request(opcode, 1, 1, window(0x10), 1.0f), 0) << opcode;
    }
    // Checks the whole log, not just the reports, so requests to the host are ruled out too.
    EXPECT_TRUE(host.calls.empty());
}

TEST(GuiDispatch, CloseRunsCloseThenDestroysAndAnswersOne) {
    ScriptedHost host(kRowBaseIdle);
    EXPECT_EQ(host.request(GUI_CLOSE), 1);
    // The log belongs to the host, so it can be read after the record is gone. The order matters:
    // the close operation must still find a living object.
    EXPECT_EQ(host.reportCodes(), (std::vector<int32_t>{kReportClose, kReportDestroyed}));
}

// ---- Host helpers of the GUI base ---------------------------------------------------

TEST(GuiHelpers, AddGuiPlugSendsTypeDirectionAndName) {
    ScriptedHost host(kRowBaseIdle);
    // The value names the helper the probe is to call. The index and the pointer are that helper's
    // inputs: the pin or the window in the tests below.
    host.request(GUI_MODULE_MSG, 0, kAddPlug);
    const auto added = host.reports(GUIHOST_ADD_PLUG);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].index, DT_FLOAT);
    EXPECT_EQ(added[0].value, DR_OUT);
    EXPECT_EQ(added[0].name, kAddedPlugName);
    EXPECT_EQ(added[0].opt_bits, 0u);
}

TEST(GuiHelpers, CaptureCallsCarryTheWindow) {
    ScriptedHost host(kRowBaseIdle);
    // Two different addresses, so a helper that reused the earlier window would be noticed.
    host.request(GUI_MODULE_MSG, 0, kSetCapture, window(0x2000));
    host.request(GUI_MODULE_MSG, 0, kReleaseCapture, window(0x3000));
    const auto set = host.reports(GUIHOST_SET_CAPTURE);
    const auto released = host.reports(GUIHOST_RELEASE_CAPTURE);
    ASSERT_EQ(set.size(), 1u);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(set[0].ptr, window(0x2000));
    EXPECT_EQ(released[0].ptr, window(0x3000));
    for (const Call& c : {set[0], released[0]}) {
        EXPECT_EQ(c.index, 0);
        EXPECT_EQ(c.value, 0);
        EXPECT_EQ(c.opt_bits, 0u);
    }
}

// The -1 row rules out a test for "greater than 0", and the 2 row rules out a comparison with 1.
TEST(GuiHelpers, GetCaptureIsTrueForAnyNonZeroAnswer) {
    const struct {
        intptr_t answer;
        int32_t captured;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {-1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("host answers " + std::to_string(c.answer));
        ScriptedHost host(kRowBaseIdle);
        // Captures the case by reference. The case outlives the host, which is destroyed at the
        // end of each round, so callbacks made during the close can still read it.
        host.answer = [&](int32_t opcode, int32_t, int32_t, void*) -> intptr_t {
            return opcode == GUIHOST_GET_CAPTURE ? c.answer : 0;
        };
        host.request(GUI_MODULE_MSG, 0, kGetCapture, window(0x4000));
        const auto asked = host.reports(GUIHOST_GET_CAPTURE);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].ptr, window(0x4000));
        const auto seen = host.reports(kReportCaptured);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].index, c.captured);
    }
}

TEST(GuiHelpers, ExtraDataIsReadInTwoCallsUpToTheFirstNul) {
    // In the first row the host announces 4 characters and writes a, b, NUL, Z; the reader must
    // stop at the NUL and give "ab". The explicit length 4 keeps the part after the NUL, which
    // building from the bare literal would cut off.
    const struct {
        const char* what;
        intptr_t needed;
        std::u16string written;  // what the host writes into the buffer (at most `needed`)
        std::u16string expected;
        size_t calls;
    } cases[] = {
        {"text, NUL, garbage", 4, std::u16string(u"ab\0Z", 4), u"ab", 2},
        {"no NUL in the buffer", 3, u"xyz", u"xyz", 2},
        {"only the NUL", 1, std::u16string(1, u'\0'), u"", 2},
        {"count 0", 0, u"", u"", 1},
        {"negative count", -5, u"", u"", 1},
    };
    constexpr int32_t kPin = 6;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost host(kRowBaseIdle);
        host.answer = [&](int32_t opcode, int32_t, int32_t value, void* ptr) -> intptr_t {
            if (opcode != GUIHOST_GET_PIN_EXTRA_DATA) {
                return 0;
            }
            // A null pointer asks for the size; the answer is a number of characters. The second
            // call brings a buffer and its length in value.
            if (ptr == nullptr) {
                return c.needed;
            }
            // Bounded by both sides: never more than the buffer holds and never past the end of
            // the scripted text. memcpy counts bytes, hence the factor for char16_t.
            const size_t n = std::min(static_cast<size_t>(value), c.written.size());
            std::memcpy(ptr, c.written.data(), n * sizeof(char16_t));
            return 0;
        };
        host.request(GUI_MODULE_MSG, kPin, kReadExtraData);
        const auto asked = host.reports(GUIHOST_GET_PIN_EXTRA_DATA);
        ASSERT_EQ(asked.size(), c.calls);
        EXPECT_EQ(asked[0].index, kPin);
        EXPECT_EQ(asked[0].value, 0);
        EXPECT_EQ(asked[0].ptr, nullptr);
        // With a count of 0 or less there is nothing to fetch, so the size request must be the
        // only one. The report still comes, with empty text.
        if (c.calls == 2) {
            EXPECT_EQ(asked[1].index, kPin);
            EXPECT_EQ(asked[1].value, c.needed) << "the buffer's length in characters";
            EXPECT_NE(asked[1].ptr, nullptr);
        }
        const auto seen = host.reports(kReportExtraData);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].extra, c.expected);
    }
}

TEST(GuiHelpers, TextIsCopiedAndANullTextReadsEmpty) {
    // An array with its own address, so the pointer check at the end can tell a copy from the
    // host's own text.
    static const char kHeld[] = "held by the host";
    const struct {
        const char* answered;
        const char* expected;
    } cases[] = {{kHeld, kHeld}, {"", ""}, {nullptr, ""}};
    constexpr int32_t kPin = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answered != nullptr ? c.answered : "null");
        ScriptedHost host(kRowBaseIdle);
        host.answer = [&](int32_t opcode, int32_t, int32_t, void*) -> intptr_t {
            return opcode == GUIHOST_GET_PIN_TEXT ? reinterpret_cast<intptr_t>(c.answered) : 0;
        };
        host.request(GUI_MODULE_MSG, kPin, kReadText);
        const auto asked = host.reports(GUIHOST_GET_PIN_TEXT);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].index, kPin);
        const auto seen = host.reports(kReportText);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].name, c.expected);
        // For the null case this also demands a real, empty string: a null ptr would leave name
        // empty and pass the text check alone.
        EXPECT_NE(seen[0].ptr, static_cast<const void*>(c.answered)) << "a copy, not the host's";
    }
}

// The accessor hands on the host's four bytes unconverted, and 0 when the host wrote none.
TEST(GuiHelpers, ValuesAreTheHostsBitsAndZeroWhenNothingIsWritten) {
    // The patterns are compared as bits because 0xFFFFFFFF is a NaN as a float and would not equal
    // itself. 0x3F800000 is 1.0f and must still read as that bit pattern through the integer
    // accessor.
    const struct {
        bool writes;
        uint32_t bits;
    } cases[] = {{true, 0x3F800000u}, {true, 0x00000001u}, {true, 0xFFFFFFFFu}, {false, 0u}};
    constexpr int32_t kPin = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writes ? "host writes " + std::to_string(c.bits) : "host writes nothing");
        ScriptedHost host(kRowBaseIdle);
        // Answers 0 whether or not it writes, so the return value tells the module nothing; the
        // result must come from the memory behind ptr.
        host.answer = [&](int32_t opcode, int32_t, int32_t, void* ptr) -> intptr_t {
            if (opcode == GUIHOST_GET_PIN_VALUE && c.writes) {
                std::memcpy(ptr, &c.bits, sizeof c.bits);
            }
            return 0;
        };
        host.request(GUI_MODULE_MSG, kPin, kReadValue);
        for (const Call& asked : host.reports(GUIHOST_GET_PIN_VALUE)) {
            EXPECT_EQ(asked.index, kPin);
            EXPECT_NE(asked.ptr, nullptr);
        }
        // One report carries both readings: the integer one in index and the float one in the
        // optional argument.
        const auto seen = host.reports(kReportValue);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(static_cast<uint32_t>(seen[0].index), c.bits) << "getValueInt";
        EXPECT_EQ(seen[0].opt_bits, c.bits) << "getValueFloat";
    }
}

}  // namespace
