// Base class of every GUI-side object.
//
// Owns the record the host holds (PXGUI_struct_base), turns the host's numbered
// requests into virtual calls, and calls back into the host through CallHost.
// All requests of one plug-in come on the host's user-interface thread.
#pragma once

#include <cstdint>

#include "px_codes.h"
#include "px_platform.h"
#include "px_records.h"

class PxGuiPin;

// Host-owned window description; only its address passes through the plug-in.
struct PXWndInfo;

// A point in window pixels.
struct pxpoint : tagPOINT {
    pxpoint(int32_t px, int32_t py) : tagPOINT{px, py} {}
    pxpoint(const pxpoint&) = default;
    pxpoint& operator=(const pxpoint&) = default;
};

class PXGUI_base {
public:
    PXGUI_base(PXGUIHostCallback host_callback, void* host_ptr);
    virtual ~PXGUI_base();
    PXGUI_base(const PXGUI_base&) = delete;
    PXGUI_base& operator=(const PXGUI_base&) = delete;

    // ---- Virtual operations, in the host's slot order ----------------------
    // Tags as in px_codes.h. Every one runs on the host's user-interface thread, from
    // the GUI_... request named; an object may call the host back from any of them.

    // [ui, from every GUI_... request] the request table; overriding it takes the table
    // over: call the base for the codes not handled.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, int32_t value, void* ptr,
                                float opt) noexcept;
    // [ui, from GUI_INITIALISE, once, first] set up pins and timers. `flag` is true only
    // when the request's index is exactly 1 (0, 2, -1... are false); the framework gives
    // it no meaning of its own, and each module says what it does with it (for example
    // a module may leave the pins as the host holds them when it is true). The base
    // calls SetupPins().
    virtual void Initialise(bool flag) noexcept;
    // [ui, from GUI_CLOSE] just before the object destroys itself; the destructors that
    // follow may still call the host (switching idle off, say).
    virtual void close() noexcept;
    // [ui, from GUI_PAINT] `dc` is the request's index, passed through unread.
    virtual void paint(HDC dc, PXWndInfo* wi) noexcept;
    // [ui, from GUI_LBUTTON_DOWN / GUI_LBUTTON_UP / GUI_MOUSE_MOVE] the point is (index,
    // value); `flags` is the bit pattern of the float argument, not its value.
    virtual void OnLButtonDown(PXWndInfo* wi, unsigned flags, pxpoint point) noexcept;
    virtual void OnLButtonUp(PXWndInfo* wi, unsigned flags, pxpoint point) noexcept;
    virtual void OnMouseMove(PXWndInfo* wi, unsigned flags, pxpoint point) noexcept;
    // [ui, from GUI_WINDOW_OPEN / GUI_WINDOW_CLOSE] a panel window of the object.
    virtual void OnWindowOpen(PXWndInfo* wi) noexcept;
    virtual void OnWindowClose(PXWndInfo* wi) noexcept;
    // [ui, from GUI_IDLE, while idle is on] the object's timer; the answer (false in the
    // base) becomes the request's answer, 1 or 0.
    virtual bool OnIdle() noexcept;
    // [ui, from GUI_NEW_CONNECTION / GUI_DISCONNECT] `index` as the request gives it.
    virtual void OnNewConnection(int32_t index) noexcept;
    virtual void OnDisconnect(int32_t index) noexcept;
    // [ui, from GUI_MODULE_MSG] note the order: the request's value comes first.
    virtual void OnModuleMsg(int32_t value, int32_t index, void* ptr) noexcept;
    // [ui, from GUI_PIN_VALUE_CHANGE] `pin` is an accessor of its own, valid for this
    // call only, that getPin does not re-aim. The host may send it from within the
    // object's own pin write: a module that writes its pins here guards with m_busy.
    virtual void OnGuiPinValueChange(PxGuiPin* pin) noexcept;

    // ---- Host access --------------------------------------------------------
    PXGUI_struct_base* getAeffect() { return &m_record; }
    // Answers 0 without effect when the host gave no callback.
    intptr_t CallHost(int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f);
    void AddGuiPlug(EPlugDataType type, EDirection direction, const char* name);
    void SetCapture(PXWndInfo* wi);
    void ReleaseCapture(PXWndInfo* wi);
    bool GetCapture(PXWndInfo* wi);
    // Switches the host's GUI_IDLE requests on or off.
    void SetIdle(bool on);
    // The plug-in's one shared accessor, re-initialised for (index, this object).
    // Use it at once: the next getPin call, by any GUI object, re-aims it.
    PxGuiPin* getPin(int32_t index);
    void SetupPins();

private:
    static intptr_t dispatchEffectClass(PXGUI_struct_base* record, int32_t opcode, int32_t index,
                                        int32_t value, void* ptr, float opt) noexcept;

    PXGUIHostCallback m_host_callback;
    PXGUI_struct_base m_record{};
};
