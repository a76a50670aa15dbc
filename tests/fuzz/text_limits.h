// The working limits on the texts a module writes to its pins: the label module builds a
// label of two fields of at most 100 characters each and shows a default text of at most
// 99; the text pass shows at most 255 characters of its default text at a time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pxfuzz {

// What one host action did to a GUI object.
struct GuiChange {
    bool idle = false;  // idle requests were sent
    int32_t pin = -1;   // the pin whose value the host changed, or -1
};

// The most characters the module named `module` may write to `pin` during `change`.
size_t textLimit(const std::string& module, const GuiChange& change, int32_t pin);

}  // namespace pxfuzz
