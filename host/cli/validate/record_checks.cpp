// Checks of the records makeModule answers for the audio and the GUI side.
#include <cstdio>

#include "px_codes.h"
#include "px_rules.h"
#include "validate/check_support.h"
#include "validate/checks.h"

namespace pxcli::validate {
namespace {

// A host pointer no plug-in could come up with by itself.
void* hostPointer() {
    // A function-local static has one address for the whole run, so the pointer handed to
    // makeModule and the one checkHeader compares are equal without being passed along.
    static int marker = 0;
    return &marker;
}

// Whatever the module asks while it is made or closed, the answer is 0; the arguments are left
// unnamed because none is read.
intptr_t silentAudioHost(PXMod_struct_base2*, int32_t, int32_t, int32_t, void*, float) { return 0; }

intptr_t silentGuiHost(PXGUI_struct_base*, int32_t, int32_t, int32_t, void*, float) { return 0; }

// A negative int32_t is sign-extended on the way in, so -1 prints as 0x followed by sixteen F's.
// That is the longest text possible, 19 bytes with the terminator, and fits the buffer.
std::string hex(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// What the audio and the GUI records share: the header fields, reserved words that must
// be zero, and a dispatch entry that closes the object.
template <typename Record>
void checkHeader(const Record& record, int32_t magic, Result& result) {
    // No mismatch returns early: a record with several wrong fields gets a note for each in one
    // run.
    if (record.magic != magic) {
        result.fail("magic is " + hex(record.magic) + ", not " + hex(magic));
    }
    if (record.version != kRecordVersion) {
        result.fail("version is " + std::to_string(record.version) + ", not 1");
    }
    if (record.host_ptr != hostPointer()) {
        result.fail("host_ptr does not echo makeModule's fourth argument");
    }
    if (record.object == nullptr) {
        result.fail("object is null");
    }
}

template <typename Words>
void checkZeros(const Words& words, const std::string& name, Result& result) {
    // Stops at the first word that is not zero, so an array full of garbage gives one note and not
    // one per word.
    for (const int32_t word : words) {
        if (word != 0) {
            result.fail(name + " holds " + hex(word) + ", not only zeros");
            return;
        }
    }
}

template <typename Record>
void checkClose(Record* record, int32_t close_code, const std::string& close_name, Result& result) {
    // Must come before the call below, which goes through this pointer.
    if (record->dispatch_entry == nullptr) {
        result.fail("dispatch_entry is null; the object cannot be closed");
        return;
    }
    // Callers run this check last, because the record must not be read once the close code has
    // been sent. Only an answer of exactly 1 passes; the unused arguments are zero or null.
    if (record->dispatch_entry(record, close_code, 0, 0, nullptr, 0.0f) != 1) {
        result.fail(close_name + " does not answer 1");
    }
}

}  // namespace

void checkAudioRecord(Context& context, Result& result) {
    auto* record = static_cast<PXMod_struct_base2*>(
        context.plugin.makeModule(context.module->index, kKindAudio,
                                  reinterpret_cast<void*>(&silentAudioHost), hostPointer()));
    // Null is a failure here, unlike in checkGuiRecord, where it only means there is no such side.
    // Every check below reads through the pointer, so both functions return at this point.
    if (record == nullptr) {
        result.fail("makeModule(" + std::to_string(context.module->index) +
                    ", 1) answered null for a registry row");
        return;
    }
    checkHeader(*record, kModuleMagic, result);
    if (record->reserved1 != 0) {
        result.fail("reserved1 is " + hex(record->reserved1) + ", not 0");
    }
    checkZeros(record->reserved2, "reserved2", result);
    // dispatch_entry is not tested here because checkClose does it before calling it.
    if (record->process_entry == nullptr || record->event_entry == nullptr) {
        result.fail("process_entry or event_entry is null");
    }
    checkClose(record, MOD_CLOSE, "MOD_CLOSE", result);
}

void checkGuiRecord(Context& context, Result& result) {
    auto* record = static_cast<PXGUI_struct_base*>(context.plugin.makeModule(
        context.module->index, kKindGui, reinterpret_cast<void*>(&silentGuiHost), hostPointer()));
    if (record == nullptr) {
        result.skip("the module offers no GUI side");
        return;
    }
    // The same template serves both record types; only the expected magic differs, and the fields
    // it reads must have the same names in each.
    checkHeader(*record, kGuiMagic, result);
    checkZeros(record->reserved, "reserved", result);
    checkClose(record, GUI_CLOSE, "GUI_CLOSE", result);
}

void checkUnsupportedKinds(Context& context, Result& result) {
    // The index is that of a real row, so only the kind gives the plug-in a reason to refuse. The
    // loop goes on after a failure, and each kind that is accepted gets its own note.
    for (const int32_t kind : {0, 3, -1, 1000}) {
        if (context.plugin.makeModule(context.module->index, kind,
                                      reinterpret_cast<void*>(&silentAudioHost),
                                      hostPointer()) != nullptr) {
            result.fail("makeModule with kind " + std::to_string(kind) + " made an object");
        }
    }
}

}  // namespace pxcli::validate
