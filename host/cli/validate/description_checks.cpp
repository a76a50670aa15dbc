// Checks of a module's pin descriptions (MOD_GET_PIN_PROPERTIES).
#include <climits>
#include <cstring>
#include <sstream>

#include "audio_instance.h"
#include "pin_values.h"
#include "px_choices.h"
#include "px_codes.h"
#include "px_default_text.h"
#include "px_rules.h"
#include "validate/check_support.h"
#include "validate/checks.h"

namespace pxcli::validate {
namespace {

// An index far beyond the pin count, to catch a module that indexes a table without checking the
// range.
constexpr int32_t kFarIndex = 1000000;
// Not zero, so that a module which clears the record before refusing the index is noticed as well.
constexpr int kSentinelByte = 0x5A;

// Gives the digits without the 0x, which the messages write themselves: 26 becomes 1a. The cast
// shows a set top bit as part of the pattern, so -1 becomes ffffffff.
std::string hexText(int32_t bits) {
    std::ostringstream text;
    text << std::hex << static_cast<uint32_t>(bits);
    return text.str();
}

// Copes with a null name because the well-formedness check builds this text before it looks at the
// name: pin 3 without a name is just "pin 3".
std::string pinName(size_t index, const PXPinProperties& d) {
    return "pin " + std::to_string(index) +
           (d.name != nullptr ? " \"" + std::string(d.name) + "\"" : "");
}

// Also decides whether a default text can be checked at all, since reading one needs a type with a
// known form.
bool knownType(int32_t datatype) {
    switch (datatype) {
    case DT_ENUM:
    case DT_TEXT:
    case DT_BOOL:
    case DT_FSAMPLE:
    case DT_FLOAT:
    case DT_INT:
        return true;
    default:
        return false;
    }
}

// Of variable_ptr it compares just whether one is set: two instances bind members of their own, so
// their addresses must differ. checkPinsStable tests the addresses separately.
bool sameDescription(const PXPinProperties& a, const PXPinProperties& b) {
    // Compares texts by content, as equal texts may lie at different addresses. Null matches null
    // but not an empty text, and strcmp is reached with two non-null pointers.
    const auto sameText = [](const char* x, const char* y) {
        return (x == nullptr) == (y == nullptr) && (x == nullptr || std::strcmp(x, y) == 0);
    };
    return a.direction == b.direction && a.datatype == b.datatype && a.flags == b.flags &&
           a.reserved == b.reserved && (a.variable_ptr == nullptr) == (b.variable_ptr == nullptr) &&
           sameText(a.name, b.name) && sameText(a.default_text, b.default_text) &&
           sameText(a.type_options, b.type_options);
}

}  // namespace

// A module with 4 pins is asked for 5, 1000000, -1 and INT32_MIN, and must answer 0 to all of
// them. The extremes catch range tests that forget negative indexes.
void checkPinsDense(Context& context, Result& result) {
    pxhost::AudioInstance audio(context.plugin, context.module->index);
    const auto count = static_cast<int32_t>(audio.describe().size());
    for (const int32_t index : {count + 1, kFarIndex, -1, INT32_MIN}) {
        // A fresh zeroed record for each index, so nothing an earlier answer wrote carries over.
        PXPinProperties properties{};
        if (audio.request(MOD_GET_PIN_PROPERTIES, index, 0, &properties) != 0) {
            result.fail("description " + std::to_string(index) +
                        " answers, outside the dense range 0 to " + std::to_string(count - 1));
        }
    }
}

void checkPinsWellFormed(Context& context, Result& result) {
    pxhost::AudioInstance audio(context.plugin, context.module->index);
    const std::vector<PXPinProperties> descriptions = audio.describe();
    for (size_t i = 0; i < descriptions.size(); ++i) {
        const PXPinProperties& d = descriptions[i];
        const std::string which = pinName(i, d);
        // Null and empty are separate findings, and the null test must come first because the
        // other branch dereferences the name.
        if (d.name == nullptr) {
            result.fail(which + " has no name");
        } else if (*d.name == '\0') {
            result.fail(which + " has an empty name, which the host shows as a blank pin");
        }
        // Leaves the bits outside the known set. If the known flags were 0x7, flags of 0x9 would
        // leave 0x8, and the message would name that bit alone.
        if ((d.flags & ~kPxKnownPinFlags) != 0) {
            result.fail(which + " has unknown flag bits 0x" + hexText(d.flags & ~kPxKnownPinFlags) +
                        " (the known ones: 0x" + hexText(kPxKnownPinFlags) + ")");
        }
        if (d.direction != DR_IN && d.direction != DR_OUT) {
            result.fail(which + " has direction " + std::to_string(d.direction));
        }
        if (!knownType(d.datatype)) {
            result.fail(which + " has unknown data type " + std::to_string(d.datatype));
        }
        if (d.reserved != 0) {
            result.fail(which + " has reserved word " + std::to_string(d.reserved) + ", not 0");
        }
        // The null test guards the parser, which is called with a list that is present.
        if (d.datatype == DT_ENUM &&
            (d.type_options == nullptr || !px_choices_well_formed(d.type_options))) {
            result.fail(which + " is an enum without a list of label=value choices");
        }
        if (d.datatype != DT_ENUM && d.type_options != nullptr) {
            result.warn(which + " has a list of choices but is not an enum");
        }
        const bool choices_parse = d.datatype == DT_ENUM && d.type_options != nullptr &&
                                   px_choices_well_formed(d.type_options);
        // An enum whose choices do not parse has failed above; its default cannot read.
        const bool default_checked = d.default_text != nullptr && d.datatype != DT_TEXT &&
                                     knownType(d.datatype) &&
                                     (d.datatype != DT_ENUM || choices_parse);
        // A missing default is no finding, and a text pin is left out because any text is a value
        // of its type. For an enum this runs only once its choices have parsed.
        if (default_checked && !pxhost::readDefault(d)) {
            if (d.datatype == DT_ENUM) {
                // type_options can go into the message without a null test, since default_checked
                // requires choices_parse for an enum.
                result.fail(which + " has default \"" + d.default_text +
                            "\", which is none of its choices \"" + d.type_options +
                            "\" (by label or value)");
            } else {
                result.fail(which + " has default text \"" + d.default_text +
                            "\", which is no value of its type (" + px_default_form(d.datatype) +
                            ")");
            }
        }
        // A warning rather than a failure. With IO_UI_COMMUNICATION set the binding is accepted.
        if (d.datatype == DT_TEXT && d.variable_ptr != nullptr &&
            (d.flags & IO_UI_COMMUNICATION) == 0) {
            result.warn(which +
                        " binds a text member on the audio side, which the host never writes");
        }
    }
}

void checkPinsPatchStoreRule(Context& context, Result& result) {
    pxhost::AudioInstance audio(context.plugin, context.module->index);
    const std::vector<PXPinProperties> descriptions = audio.describe();
    for (size_t i = 0; i < descriptions.size(); ++i) {
        const PXPinProperties& d = descriptions[i];
        // The rule itself lives in px_follows_patch_store_rule; the message spells out the one
        // combination that breaks it.
        if (!px_follows_patch_store_rule(d)) {
            result.fail(pinName(i, d) +
                        " has IO_PATCH_STORE but is an input without IO_PRIVATE or "
                        "IO_UI_COMMUNICATION");
        }
    }
}

void checkPinsStable(Context& context, Result& result) {
    // Both instances must be alive together. If the first were gone, the second could be given the
    // same memory, and equal member addresses would prove nothing.
    pxhost::AudioInstance first(context.plugin, context.module->index);
    pxhost::AudioInstance second(context.plugin, context.module->index);
    const std::vector<PXPinProperties> a = first.describe();
    const std::vector<PXPinProperties> again = first.describe();
    const std::vector<PXPinProperties> b = second.describe();
    if (a.size() != again.size() || a.size() != b.size()) {
        result.fail("the number of descriptions changes: " + std::to_string(a.size()) + ", " +
                    std::to_string(again.size()) + " and " + std::to_string(b.size()));
        // The loop below uses one index for all three lists, so lists of different lengths must
        // not reach it.
        return;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!sameDescription(a[i], again[i])) {
            result.fail(pinName(i, a[i]) + " is described differently when asked again");
        }
        if (!sameDescription(a[i], b[i])) {
            result.fail(pinName(i, a[i]) + " is described differently by a second instance");
        }
        // Null is left out because pins that bind no member would otherwise count as sharing an
        // address. A shared address means that one instance's value would overwrite the other's.
        if (a[i].variable_ptr != nullptr && a[i].variable_ptr == b[i].variable_ptr) {
            result.fail(pinName(i, a[i]) + " binds the same member address in two instances");
        }
    }
    // A sentinel record past the last description comes back untouched.
    PXPinProperties sentinel;
    // Two copies of the pattern: one is handed to the module, the other stays as the reference for
    // memcmp.
    std::memset(&sentinel, kSentinelByte, sizeof sentinel);
    PXPinProperties asked = sentinel;
    // With 5 pins, valid indexes are 0 to 4 and this asks for 5. The answer is ignored here, as
    // the check is about what happens to the record.
    first.request(MOD_GET_PIN_PROPERTIES, static_cast<int32_t>(a.size()), 0, &asked);
    if (std::memcmp(&asked, &sentinel, sizeof asked) != 0) {
        result.fail("asking for description " + std::to_string(a.size()) +
                    ", past the last, changed the host's record");
    }
}

}  // namespace pxcli::validate
