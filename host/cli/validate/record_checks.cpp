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
    static int marker = 0;
    return &marker;
}

intptr_t silentAudioHost(PXMod_struct_base2*, int32_t, int32_t, int32_t, void*, float) { return 0; }

intptr_t silentGuiHost(PXGUI_struct_base*, int32_t, int32_t, int32_t, void*, float) { return 0; }

std::string hex(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

void checkAudioRecord(Context& context, Result& result) {
    auto* record = static_cast<PXMod_struct_base2*>(
        context.plugin.makeModule(context.module->index, kKindAudio,
                                  reinterpret_cast<void*>(&silentAudioHost), hostPointer()));
    if (record == nullptr) {
        result.fail("makeModule(" + std::to_string(context.module->index) +
                    ", 1) answered null for a registry row");
        return;
    }
    if (record->magic != kModuleMagic) {
        result.fail("magic is " + hex(record->magic) + ", not " + hex(kModuleMagic));
    }
    if (record->version != kRecordVersion) {
        result.fail("version is " + std::to_string(record->version) + ", not 1");
    }
    if (record->host_ptr != hostPointer()) {
        result.fail("host_ptr does not echo makeModule's fourth argument");
    }
    if (record->object == nullptr) {
        result.fail("object is null");
    }
    if (record->reserved1 != 0) {
        result.fail("reserved1 is " + hex(record->reserved1) + ", not 0");
    }
    for (const int32_t word : record->reserved2) {
        if (word != 0) {
            result.fail("reserved2 holds " + hex(word) + ", not only zeros");
            break;
        }
    }
    if (record->process_entry == nullptr || record->event_entry == nullptr) {
        result.fail("process_entry or event_entry is null");
    }
    if (record->dispatch_entry == nullptr) {
        result.fail("dispatch_entry is null; the object cannot be closed");
        return;
    }
    if (record->dispatch_entry(record, MOD_CLOSE, 0, 0, nullptr, 0.0f) != 1) {
        result.fail("MOD_CLOSE does not answer 1");
    }
}

void checkGuiRecord(Context& context, Result& result) {
    auto* record = static_cast<PXGUI_struct_base*>(context.plugin.makeModule(
        context.module->index, kKindGui, reinterpret_cast<void*>(&silentGuiHost), hostPointer()));
    if (record == nullptr) {
        result.skip("the module offers no GUI side");
        return;
    }
    if (record->magic != kGuiMagic) {
        result.fail("magic is " + hex(record->magic) + ", not " + hex(kGuiMagic));
    }
    if (record->version != kRecordVersion) {
        result.fail("version is " + std::to_string(record->version) + ", not 1");
    }
    if (record->host_ptr != hostPointer()) {
        result.fail("host_ptr does not echo makeModule's fourth argument");
    }
    if (record->object == nullptr) {
        result.fail("object is null");
    }
    for (const int32_t word : record->reserved) {
        if (word != 0) {
            result.fail("reserved holds " + hex(word) + ", not only zeros");
            break;
        }
    }
    if (record->dispatch_entry == nullptr) {
        result.fail("dispatch_entry is null; the object cannot be closed");
        return;
    }
    if (record->dispatch_entry(record, GUI_CLOSE, 0, 0, nullptr, 0.0f) != 1) {
        result.fail("GUI_CLOSE does not answer 1");
    }
}

void checkUnsupportedKinds(Context& context, Result& result) {
    for (const int32_t kind : {0, 3, -1, 1000}) {
        if (context.plugin.makeModule(context.module->index, kind,
                                      reinterpret_cast<void*>(&silentAudioHost),
                                      hostPointer()) != nullptr) {
            result.fail("makeModule with kind " + std::to_string(kind) + " made an object");
        }
    }
}

}  // namespace pxcli::validate
