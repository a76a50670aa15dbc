#include "zk_BoolLabel.h"

#include <array>
#include <string>

#include "PXGUI_Pin.h"
#include "common/zk_pins.h"

namespace {

using namespace zk_bool_label;

// ---- Pin table ------------------------------------------------------------------
// Every pin is GUI-only (IO_UI_COMMUNICATION and nothing else): no audio-side pin
// object, no bound member, no default text, no enumeration list.

constexpr const char* kBool = "Bool";

constexpr auto kPins = px_pin_table(px_pin<DT_TEXT>({"Description", DR_IN, kZkPanelPin}),   // 0
                                    px_pin<DT_TEXT>({"Selection", DR_IN, kZkPanelPin}),     // 1
                                    px_pin<DT_TEXT>({"Output", DR_IN, kZkPanelPin}),        // 2
                                    px_pin<DT_TEXT>({"Output", DR_OUT, kZkPanelPin}),       // 3
                                    px_pin<DT_BOOL>({"Clear", DR_OUT, kZkPanelPin}),        // 4
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 5
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 6
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 7
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 8
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 9
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 10
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 11
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 12
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 13
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 14
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 15
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 16
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 17
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 18
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 19
                                    px_pin<DT_BOOL>({kBool, DR_OUT, kZkPanelPin}),          // 20
                                    px_pin<DT_TEXT>({"Default Text", DR_IN, kZkPanelPin}),  // 21
                                    px_pin<DT_INT>({"Time-Out", DR_IN, kZkPanelPin}));      // 22
static_assert(kPins.size() == kPinCount);

// ---- Working limits ---------------------------------------------------------------
// Description and Selection are taken into buffers of 1024 characters. A longer text
// is cut to its first 1024 characters: fields past the cut are missing and a field
// running over the cut is shortened.
constexpr size_t kListBufferChars = 1024;
// A field contributes at most its first 100 characters to the label.
constexpr size_t kFieldChars = 100;
// The default text buffer holds 100 characters including the terminator, so a
// default text of 100 characters or more is cut to its first 99; up to 99 characters
// pass whole.
constexpr size_t kDefaultTextBufferChars = 100;
constexpr size_t kDefaultTextChars = kDefaultTextBufferChars - 1;

// Sixteen commas: seventeen empty fields, of which the Bool pins use 0 to 15.
constexpr const char* kDefaultList = ",,,,,,,,,,,,,,,,";
constexpr const char* kDefaultDefaultText = "default text";

// Field k of a comma-separated list: from the character after the k-th comma up to
// the next comma or the end; empty when the list has fewer than k commas. Cut to
// kFieldChars.
std::string listField(const std::string& list, int32_t k) {
    size_t start = 0;
    for (int32_t comma = 0; comma < k; ++comma) {
        const size_t found = list.find(',', start);
        if (found == std::string::npos) {
            return {};
        }
        start = found + 1;
    }
    const size_t end = list.find(',', start);
    const size_t length = (end == std::string::npos ? list.size() : end) - start;
    return list.substr(start, length < kFieldChars ? length : kFieldChars);
}

std::string cut(std::string text, size_t limit) {
    if (text.size() > limit) {
        text.resize(limit);
    }
    return text;
}

}  // namespace

// ---- Audio side -------------------------------------------------------------------

bool DSP_zk_BoolLabel::getPinProperties(int32_t index, PXPinProperties* properties) noexcept {
    return px_describe_pin(kPins, *this, index, properties);
}

// ---- GUI side ---------------------------------------------------------------------

GUI_zk_BoolLabel::~GUI_zk_BoolLabel() { SetIdle(false); }

void GUI_zk_BoolLabel::Initialise(bool flag) noexcept {
    SetIdle(false);
    PXGUI_base::Initialise(flag);
    if (flag) {
        return;  // the pins stay as the host holds them
    }
    if (getPin(kDescription)->getValueText().empty()) {
        getPin(kDescription)->setValueText(kDefaultList);
    }
    if (getPin(kSelection)->getValueText().empty()) {
        getPin(kSelection)->setValueText(kDefaultList);
    }
    if (getPin(kDefaultText)->getValueText().empty()) {
        getPin(kDefaultText)->setValueText(kDefaultDefaultText);
    }
}

void GUI_zk_BoolLabel::writeOutputs(const std::string& text) {
    getPin(kOutputIn)->setValueText(text);
    getPin(kOutputOut)->setValueText(text);
}

void GUI_zk_BoolLabel::OnGuiPinValueChange(PxGuiPin* pin) noexcept {
    // While either list is empty no pin change has any effect.
    const std::string description = cut(getPin(kDescription)->getValueText(), kListBufferChars);
    if (description.empty()) {
        return;
    }
    const std::string selection = cut(getPin(kSelection)->getValueText(), kListBufferChars);
    if (selection.empty()) {
        return;
    }
    const std::string default_text = cut(getPin(kDefaultText)->getValueText(), kDefaultTextChars);

    const int32_t index = pin->getIndex();
    if (index == kClear) {
        // A change to false shows the default text; the count and idle stay as they are.
        if (pin->getValueInt() == 0) {
            writeOutputs(default_text);
        }
        return;
    }
    if (index == kDefaultText) {
        writeOutputs(default_text);
        return;
    }
    // Time-Out (pin 22) has no immediate effect (our choice):
    // it is read afresh at every idle call. Description, Selection and the outputs
    // (the module's own writes) do nothing either.
    if (index < kFirstBool || index > kLastBool) {
        return;
    }
    const int32_t k = index - kFirstBool;
    const std::string label = listField(description, k) + listField(selection, k);
    if (pin->getValueInt() != 1) {
        return;  // a Bool changing to false changes nothing
    }
    writeOutputs(label);
    m_idle_count = 0;
    SetIdle(true);
}

bool GUI_zk_BoolLabel::OnIdle() noexcept {
    const int32_t time_out = getPin(kTimeOut)->getValueInt();
    if (time_out <= 0) {
        SetIdle(false);
        return true;
    }
    // Time-Out + 1 is computed in 64 bits, so a Time-Out of INT32_MAX divides by 2^31
    // instead of overflowing (our choice). The remainder is
    // below Time-Out + 1 and so fits back into 32 bits.
    const int64_t count = (int64_t{m_idle_count} + 1) % (int64_t{time_out} + 1);
    m_idle_count = static_cast<int32_t>(count);
    if (m_idle_count != 0) {
        return true;
    }
    SetIdle(false);
    writeOutputs(cut(getPin(kDefaultText)->getValueText(), kDefaultTextChars));
    return true;
}
