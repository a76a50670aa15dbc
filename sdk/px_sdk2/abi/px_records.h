// The plain records that cross the host boundary, and the shapes of the entries.
//
// On the 32-bit targets the host was made for, every field is a 4-byte
// little-endian word and the layouts below are exact (checked at compile time).
// On 64-bit builds address fields widen to pointer size, integer fields stay
// 32-bit, the order is unchanged and alignment is natural; every answer of a
// request entry or host callback is intptr_t so that addresses fit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "px_codes.h"

struct PXMod_struct_base2;
struct PXGUI_struct_base;
struct PxEvent;
struct PXModuleProperties;

// Host callback and request entry of the audio side:
// (record, code, index, value, pointer, float) -> answer.
// The request entry is [audio]; the callback is called by the module only from within
// one of the host's calls into it (see the HOST_... codes).
using PXHostCallback = intptr_t (*)(PXMod_struct_base2* record, int32_t code, int32_t index,
                                    int32_t value, void* ptr, float opt);
using PXDispatchEntry = PXHostCallback;

// Raw entries take the module object (PXMod_struct_base2::object) first.
// [audio] process_entry for each stretch of samples, while the module is not asleep;
// [audio] event_entry between processing calls, the sample clock at the event's time stamp.
using PXProcessEntry = void (*)(void* object, int32_t start, int32_t count);
using PXEventEntry = void (*)(void* object, PxEvent* event);

// Host callback and request entry of the GUI side, same shape; both [ui].
using PXGUIHostCallback = intptr_t (*)(PXGUI_struct_base* record, int32_t opcode, int32_t index,
                                       int32_t value, void* ptr, float opt);
using PXGUIDispatchEntry = PXGUIHostCallback;

inline constexpr int32_t kModuleMagic = 0x5058507B;  // bytes 7B 50 58 50
inline constexpr int32_t kGuiMagic = 0x5058504D;
inline constexpr int32_t kRecordVersion = 1;
// Written into PXModuleProperties::sdk_version on every getModuleProperties call.
inline constexpr int32_t kSdkVersion = 2230;
// Fixed words of the MOD_GET_PROCESS_INFO answer (PXProcessInfo).
inline constexpr int32_t kProcessInfoWord0 = 1;
inline constexpr int32_t kProcessInfoWord3 = 1002;

// The two functions every plug-in exports, under these plain names with C linkage:
//   getModuleProperties(index, properties) -> 1 for a registry row, else 0
//   makeModule(index, kind, host callback, host pointer) -> record, or null
// makeModule's kind is kKindAudio or kKindGui (px_rules.h); the callback is a
// PXHostCallback or a PXGUIHostCallback accordingly, passed as an untyped pointer.
// getModuleProperties may be called at any time, any number of times.
inline constexpr const char* kGetModulePropertiesSymbol = "getModuleProperties";
inline constexpr const char* kMakeModuleSymbol = "makeModule";
using PXGetModulePropertiesEntry = int32_t (*)(int32_t index, PXModuleProperties* properties);
using PXMakeModuleEntry = void* (*)(int32_t index, int32_t kind, void* host_callback,
                                    void* host_ptr);

// Module host record, embedded in every audio-side object; 48 bytes on 32-bit.
//  0 magic          kModuleMagic
//  4 version        1
//  8 host_ptr       makeModule's fourth argument; stored, never read by the plug-in
// 12 object         the module object, first argument of the raw entries
// 16 reserved1      0
// 20 dispatch_entry request entry
// 24 process_entry  current processing routine; re-read after HOST_PROCESS_CHANGED
// 28 event_entry    event entry
// 32 reserved2      16 zero bytes
struct PXMod_struct_base2 {
    int32_t magic;
    int32_t version;
    void* host_ptr;
    void* object;
    int32_t reserved1;
    PXDispatchEntry dispatch_entry;
    PXProcessEntry process_entry;
    PXEventEntry event_entry;
    int32_t reserved2[4];
};

// Pin description; 32 bytes on 32-bit. Modules write only what they describe.
//  0 variable_ptr  bound module member, or null
//  4 direction     EDirection
//  8 datatype      EPlugDataType
// 12 name          pin name text
// 16 default_text  default value as text, or null
// 20 type_options  DT_ENUM choices "label=value,...", or null
// 24 flags         IO_... bits
// 28 reserved      0
struct PXPinProperties {
    void* variable_ptr;
    int32_t direction;
    int32_t datatype;
    const char* name;
    const char* default_text;
    const char* type_options;
    int32_t flags;
    int32_t reserved;
};

// Event; 24 bytes on 32-bit. Built on the caller's stack and copied by the receiver.
//  0 time_stamp  unsigned sample clock at which it takes effect
//  4 event_kind  EV_...
//  8 value1
// 12 value2
// 16 data        pointer-sized argument (pin number, raw entry)
// 20 next        link word, 0 in every event a module builds
struct PxEvent {
    uint32_t time_stamp;
    int32_t event_kind;
    int32_t value1;
    int32_t value2;
    intptr_t data;
    PxEvent* next;
};

// Registry row as the host reads it; 24 bytes are written at most.
//  0 name, 4 id, 8 about (library constants), 12 flags, 16 flags2, 20 sdk_version
struct PXModuleProperties {
    const char* name;
    const char* id;
    const char* about;
    int32_t flags;
    int32_t flags2;
    int32_t sdk_version;
};

// Answer of MOD_GET_PROCESS_INFO; one shared record per plug-in.
//  0 word0 1, 4 word1 size of the routine holder, 8 word2 its address, 12 word3 1002
struct PXProcessInfo {
    int32_t word0;
    int32_t word1;
    void* word2;
    int32_t word3;
};

// GUI host record; 40 bytes on 32-bit.
//  0 magic           kGuiMagic
//  4 version         1
//  8 dispatch_entry  request entry
// 12 host_ptr        makeModule's fourth argument, never used by the plug-in
// 16 object          the GUI object
// 20 reserved        20 zero bytes
struct PXGUI_struct_base {
    int32_t magic;
    int32_t version;
    PXGUIDispatchEntry dispatch_entry;
    void* host_ptr;
    void* object;
    int32_t reserved[5];
};

#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(PXMod_struct_base2) == 48);
static_assert(offsetof(PXMod_struct_base2, magic) == 0);
static_assert(offsetof(PXMod_struct_base2, version) == 4);
static_assert(offsetof(PXMod_struct_base2, host_ptr) == 8);
static_assert(offsetof(PXMod_struct_base2, object) == 12);
static_assert(offsetof(PXMod_struct_base2, reserved1) == 16);
static_assert(offsetof(PXMod_struct_base2, dispatch_entry) == 20);
static_assert(offsetof(PXMod_struct_base2, process_entry) == 24);
static_assert(offsetof(PXMod_struct_base2, event_entry) == 28);
static_assert(offsetof(PXMod_struct_base2, reserved2) == 32);

static_assert(sizeof(PXPinProperties) == 32);
static_assert(offsetof(PXPinProperties, variable_ptr) == 0);
static_assert(offsetof(PXPinProperties, direction) == 4);
static_assert(offsetof(PXPinProperties, datatype) == 8);
static_assert(offsetof(PXPinProperties, name) == 12);
static_assert(offsetof(PXPinProperties, default_text) == 16);
static_assert(offsetof(PXPinProperties, type_options) == 20);
static_assert(offsetof(PXPinProperties, flags) == 24);
static_assert(offsetof(PXPinProperties, reserved) == 28);

static_assert(sizeof(PxEvent) == 24);
static_assert(offsetof(PxEvent, time_stamp) == 0);
static_assert(offsetof(PxEvent, event_kind) == 4);
static_assert(offsetof(PxEvent, value1) == 8);
static_assert(offsetof(PxEvent, value2) == 12);
static_assert(offsetof(PxEvent, data) == 16);
static_assert(offsetof(PxEvent, next) == 20);

static_assert(sizeof(PXModuleProperties) == 24);
static_assert(offsetof(PXModuleProperties, name) == 0);
static_assert(offsetof(PXModuleProperties, id) == 4);
static_assert(offsetof(PXModuleProperties, about) == 8);
static_assert(offsetof(PXModuleProperties, flags) == 12);
static_assert(offsetof(PXModuleProperties, flags2) == 16);
static_assert(offsetof(PXModuleProperties, sdk_version) == 20);

static_assert(sizeof(PXProcessInfo) == 16);
static_assert(offsetof(PXProcessInfo, word2) == 8);
static_assert(offsetof(PXProcessInfo, word3) == 12);

static_assert(sizeof(PXGUI_struct_base) == 40);
static_assert(offsetof(PXGUI_struct_base, magic) == 0);
static_assert(offsetof(PXGUI_struct_base, version) == 4);
static_assert(offsetof(PXGUI_struct_base, dispatch_entry) == 8);
static_assert(offsetof(PXGUI_struct_base, host_ptr) == 12);
static_assert(offsetof(PXGUI_struct_base, object) == 16);
static_assert(offsetof(PXGUI_struct_base, reserved) == 20);
#endif
