// Integer codes and enumerations the host and the plug-ins agree on.
//
// Call tags. Each code and each overridable operation says who calls it and when:
//   [audio]             the host's audio engine calls, one call at a time per object
//   [ui]                the host's user-interface thread calls; all GUI objects of a
//                       plug-in share that one thread
//   [before open]       only before MOD_OPEN        [open]  only after MOD_OPEN
//   [any time]          before or after MOD_OPEN, until MOD_CLOSE
//   [from open]         made by the module inside its MOD_OPEN
//   [from processing]   made by the module inside a processing routine
//   [from event]        made by the module inside an event delivery (event_entry)
//   [from request]      made by the module inside another request of the host
//   [any call]          made by the module inside any of these host calls
//   [from open on]      only once MOD_OPEN has begun (the call needs the pins)
//   [from panel]        made by a GUI object inside a GUI_... request of the host,
//                       its destructor during GUI_CLOSE included
#pragma once

#include <cstdint>

// ---- Requests, host -> audio-side module (dispatch_entry) ------------------------
enum : int32_t {
    MOD_OPEN = 0,                // [audio, before open] bind pins, choose the processing routine
    MOD_CLOSE = 1,               // [audio, any time] close() then the object destroys itself;
                                 // answers 1; the record is gone afterwards
    MOD_NEW_SAMPLE_RATE = 2,     // [audio, any time] float argument; normally before open
    MOD_NEW_BLOCK_SIZE = 3,      // [audio, any time] value argument; normally before open
    MOD_GET_PIN_PROPERTIES = 6,  // [audio, any time] index, PXPinProperties* the host cleared
    MOD_FORBIDDEN_7 = 7,         // never sent by a correct host; answers 0
    MOD_RESUME = 8,              // [audio, any time] index > 0 also resets that voice
    MOD_FORBIDDEN_10 = 10,       // never sent by a correct host; answers 0
    MOD_GUI_NOTIFY = 12,         // [audio, any time] OnGuiNotify(value, index, pointer)
    MOD_GET_PROCESS_INFO = 13,   // [audio, any time] answers the address of the shared info record
};

// ---- Callbacks, audio-side module -> host ----------------------------------------
// Every one passes 0.0 as float argument; the module makes them on the host's audio
// engine, only from within one of the host's own calls into it.
enum : int32_t {
    // [from open, event or processing] index pin, value state, pointer time stamp
    HOST_SET_PIN_STATUS = 0,
    // [from open on; any call] index pin; non-zero when connected
    HOST_IS_PIN_CONNECTED = 1,
    // [any call] answers the sample clock
    HOST_GET_SAMPLE_CLOCK = 3,
    // [from event or processing] index pin, value message, pointer time stamp
    HOST_MIDI_OUT = 4,
    // [from open] index pin; answers a float* buffer address, valid until MOD_CLOSE
    HOST_GET_PIN_BUFFER = 7,
    // [from open on; any call] index pin; clock of element 0 of the buffer
    HOST_GET_BLOCK_START_CLOCK = 8,
    // [from processing, event or open] stop calling process_entry until the next input
    // state change has been delivered
    HOST_SLEEP = 10,
    // [from open] answers the number of audio-side pins
    HOST_GET_PIN_COUNT = 14,
    // [any call] pointer PxEvent*, copied during the call
    HOST_ADD_EVENT = 19,
    // [any call, even before open] re-read process_entry before the next processing call
    HOST_PROCESS_CHANGED = 22,
};

// ---- Requests, host -> GUI-side object (dispatch_entry) ----------------------------
enum : int32_t {
    GUI_INITIALISE = 0,    // [ui] Initialise(index == 1); sent once, before any other
    GUI_CLOSE = 1,         // [ui] close() then the object destroys itself; answers 1;
                           // the record is gone afterwards
    GUI_PAINT = 2,         // [ui, after GUI_INITIALISE] index is the HDC, pointer PXWndInfo*
    GUI_LBUTTON_DOWN = 3,  // [ui, after GUI_INITIALISE] point (index, value), flags = bits of opt
    GUI_LBUTTON_UP = 4,    // [ui, after GUI_INITIALISE] as GUI_LBUTTON_DOWN
    GUI_MOUSE_MOVE = 5,    // [ui, after GUI_INITIALISE] as GUI_LBUTTON_DOWN
    GUI_MODULE_MSG = 6,    // [ui, after GUI_INITIALISE] OnModuleMsg(value, index, pointer)
    GUI_PIN_VALUE_CHANGE = 7,  // [ui, after GUI_INITIALISE] index names the pin; may come from
                               // within the object's own GUIHOST_SET_PIN_... call
    GUI_WINDOW_OPEN = 8,       // [ui, after GUI_INITIALISE] pointer PXWndInfo*
    GUI_WINDOW_CLOSE = 9,      // [ui, after GUI_INITIALISE] pointer PXWndInfo*
    GUI_IDLE = 10,             // [ui, while idle is on] answers 1 when OnIdle returned true
    GUI_NEW_CONNECTION = 11,   // [ui, after GUI_INITIALISE] index
    GUI_DISCONNECT = 12,       // [ui, after GUI_INITIALISE] index
};

// ---- Callbacks, GUI-side object -> host --------------------------------------------
// All [ui, from panel]: a GUI object calls the host only while handling a GUI request.
enum : int32_t {
    GUIHOST_GET_HOST_STATE = 5,       // answers a host-defined integer
    GUIHOST_SET_PIN_TEXT = 6,         // index pin, pointer NUL-terminated text (copied)
    GUIHOST_GET_PIN_TEXT = 7,         // index pin; answers a host-owned text address
    GUIHOST_ADD_PLUG = 8,             // index data type, value direction, pointer name
    GUIHOST_GET_PIN_VALUE = 14,       // index pin, pointer 4-byte buffer the host fills
    GUIHOST_SET_PIN_VALUE = 15,       // index pin, value integer, opt float; the host may
                                      // notify GUI_PIN_VALUE_CHANGE before answering
    GUIHOST_GET_PIN_EXTRA_DATA = 17,  // index pin, value buffer length, pointer char16_t buffer
    GUIHOST_SET_CAPTURE = 18,         // pointer PXWndInfo*
    GUIHOST_RELEASE_CAPTURE = 19,     // pointer PXWndInfo*
    GUIHOST_GET_CAPTURE = 20,         // pointer PXWndInfo*; non-zero means captured
    GUIHOST_SET_IDLE = 22,            // index kIdleOn starts GUI_IDLE requests, kIdleOff stops
                                      // them (also from the destructor, during GUI_CLOSE)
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
    IO_HOST_FLAG_4 = 0x4,         // for the host only
    IO_REPEATABLE = 0x8,          // on the last description: repeated up to the pin count
    IO_PRIVATE = 0x100,           // for the host
    IO_UI_COMMUNICATION = 0x400,  // a GUI-side pin; no audio-side pin unless IO_UI_AND_DSP
    IO_UI_AND_DSP = 0x8000,       // with IO_UI_COMMUNICATION: an audio-side pin all the same
    IO_PATCH_STORE = 0x10000,     // for the host
};

// Event kinds (PxEvent::event_kind); every other kind is ignored.
enum : int32_t {
    EV_PIN_STATUS = 0,    // data pin number, value1 new state_type
    EV_MIDI = 2,          // value1 message, value2 (low 16 bits, signed)
    EV_RUN_DELAYED = 21,  // data raw entry of a member routine without arguments
};
