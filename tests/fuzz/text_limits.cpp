#include "text_limits.h"

#include <limits>

namespace pxfuzz {
namespace {

constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

constexpr const char* kLabelModule = "zk_BoolLabel";
constexpr int32_t kLabelOutputIn = 2;
constexpr int32_t kLabelOutputOut = 3;
constexpr int32_t kLabelFirstBool = 5;
constexpr int32_t kLabelLastBool = 20;
constexpr size_t kLabelChars = 200;
constexpr size_t kLabelDefaultTextChars = 99;

constexpr const char* kTextPassModule = "zk_TextPass2";
constexpr size_t kTextPassTimeOutChars = 255;

}  // namespace

size_t textLimit(const std::string& module, const GuiChange& change, int32_t pin) {
    if (module == kLabelModule && (pin == kLabelOutputIn || pin == kLabelOutputOut)) {
        // Only a Bool pin's change shows a label; everything else shows the default text.
        const bool selection = change.pin >= kLabelFirstBool && change.pin <= kLabelLastBool;
        return selection ? kLabelChars : kLabelDefaultTextChars;
    }
    if (module == kTextPassModule && change.idle) {
        return kTextPassTimeOutChars;  // copies and DEF TEXT changes pass whole
    }
    return kUnlimited;
}

}  // namespace pxfuzz
