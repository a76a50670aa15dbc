// Integer codes and enumerations shared by the host and the plug-ins.
//
// Thread tags used throughout the framework:
//   [audio]  called by the host's audio engine, one call at a time per object
//   [ui]     called on the host's user-interface thread
#pragma once

#include <cstdint>

// ---- Requests, host -> audio-side module (dispatch_entry) ------------------
enum : int32_t {
    MOD_OPEN = 0,                // [audio] bind pins, choose the processing routine
    MOD_CLOSE = 1,               // [audio] close() then the object destroys itself; answers 1
    MOD_NEW_SAMPLE_RATE = 2,     // [audio] float argument
    MOD_NEW_BLOCK_SIZE = 3,      // [audio] value argument
    MOD_GET_PIN_PROPERTIES = 6,  // [audio] index, PXPinProperties* (host-cleared)
    MOD_FORBIDDEN_7 = 7,         // never sent by a correct host; answers 0
    MOD_RESUME = 8,              // [audio] index > 0 also resets that voice
    MOD_FORBIDDEN_10 = 10,       // never sent by a correct host; answers 0
    MOD_GUI_NOTIFY = 12,         // [audio] OnGuiNotify(value, index, pointer)
    MOD_GET_PROCESS_INFO = 13,   // [audio] answers the address of the shared info record
};

// ---- Callbacks, audio-side module -> host ------------------------------------
enum : int32_t {
    HOST_SET_PIN_STATUS = 0,          // index pin, value state, pointer time stamp
    HOST_IS_PIN_CONNECTED = 1,        // index pin; non-zero when connected
    HOST_GET_SAMPLE_CLOCK = 3,        // answers the sample clock
    HOST_MIDI_OUT = 4,                // index pin, value message, pointer time stamp
    HOST_GET_PIN_BUFFER = 7,          // index pin; answers a float* buffer address
    HOST_GET_BLOCK_START_CLOCK = 8,   // index pin; clock of element 0 of the buffer
    HOST_SLEEP = 10,                  // stop calling process_entry until the next input state change
    HOST_GET_PIN_COUNT = 14,          // answers the number of audio-side pins
    HOST_ADD_EVENT = 19,              // pointer PxEvent*, copied during the call
    HOST_PROCESS_CHANGED = 22,        // re-read process_entry before the next call
};

// ---- Requests, host -> GUI-side object ---------------------------------------
enum : int32_t {
    GUI_INITIALISE = 0,        // [ui] Initialise(index == 1); sent once, first
    GUI_CLOSE = 1,             // [ui] close() then the object destroys itself; answers 1
    GUI_PAINT = 2,             // [ui] index is the HDC, pointer the PXWndInfo*
    GUI_LBUTTON_DOWN = 3,      // [ui] point (index, value), flags = bits of opt
    GUI_LBUTTON_UP = 4,        // [ui] as GUI_LBUTTON_DOWN
    GUI_MOUSE_MOVE = 5,        // [ui] as GUI_LBUTTON_DOWN
    GUI_MODULE_MSG = 6,        // [ui] OnModuleMsg(value, index, pointer)
    GUI_PIN_VALUE_CHANGE = 7,  // [ui] index names the pin
    GUI_WINDOW_OPEN = 8,       // [ui] pointer PXWndInfo*
    GUI_WINDOW_CLOSE = 9,      // [ui] pointer PXWndInfo*
    GUI_IDLE = 10,             // [ui] answers 1 when OnIdle returned true
    GUI_NEW_CONNECTION = 11,   // [ui] index
    GUI_DISCONNECT = 12,       // [ui] index
};

// ---- Callbacks, GUI-side object -> host ----------------------------------------
enum : int32_t {
    GUIHOST_GET_HOST_STATE = 5,       // answers a host-defined integer
    GUIHOST_SET_PIN_TEXT = 6,         // index pin, pointer NUL-terminated text (copied)
    GUIHOST_GET_PIN_TEXT = 7,         // index pin; answers a host-owned text address
    GUIHOST_ADD_PLUG = 8,             // index data type, value direction, pointer name
    GUIHOST_GET_PIN_VALUE = 14,       // index pin, pointer 4-byte buffer the host fills
    GUIHOST_SET_PIN_VALUE = 15,       // index pin, value integer, opt float
    GUIHOST_GET_PIN_EXTRA_DATA = 17,  // index pin, value buffer length, pointer char16_t buffer
    GUIHOST_SET_CAPTURE = 18,         // pointer PXWndInfo*
    GUIHOST_RELEASE_CAPTURE = 19,     // pointer PXWndInfo*
    GUIHOST_GET_CAPTURE = 20,         // pointer PXWndInfo*; non-zero means captured
    GUIHOST_SET_IDLE = 22,            // index 1 starts GUI_IDLE requests, 0 stops them
};

// What a pin's bound member (or its own storage) holds.
enum EPlugDataType : int32_t {
    DT_ENUM = 0,     // 16-bit chosen value
    DT_TEXT = 1,     // text, never bound on the audio side
    DT_BOOL = 4,     // 8-bit boolean
    DT_FSAMPLE = 5,  // address of a buffer of 32-bit float samples
    DT_FLOAT = 6,    // 32-bit float
    DT_INT = 8,      // signed 32-bit integer
};

enum EDirection : int32_t {
    DR_IN = 0,
    DR_OUT = 1,
};

// Stream state of a pin; modules compare states by order (<= ST_ONE_OFF is constant).
enum state_type : int32_t {
    ST_STOP = 0,
    ST_ONE_OFF = 1,
    ST_RUN = 2,
};

// Pin flags (PXPinProperties::flags).
enum : int32_t {
    IO_HOST_FLAG_4 = 0x4,
    IO_REPEATABLE = 0x8,
    IO_PRIVATE = 0x100,
    IO_UI_COMMUNICATION = 0x400,
    IO_UI_AND_DSP = 0x8000,
    IO_PATCH_STORE = 0x10000,
};

// Event kinds (PxEvent::event_kind); every other kind is ignored.
enum : int32_t {
    EV_PIN_STATUS = 0,
    EV_MIDI = 2,
    EV_RUN_DELAYED = 21,
};
