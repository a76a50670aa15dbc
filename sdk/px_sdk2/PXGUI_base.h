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
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt);
    virtual void Initialise(bool flag);
    virtual void close();
    virtual void paint(HDC dc, PXWndInfo* wi);
    virtual void OnLButtonDown(PXWndInfo* wi, unsigned flags, pxpoint point);
    virtual void OnLButtonUp(PXWndInfo* wi, unsigned flags, pxpoint point);
    virtual void OnMouseMove(PXWndInfo* wi, unsigned flags, pxpoint point);
    virtual void OnWindowOpen(PXWndInfo* wi);
    virtual void OnWindowClose(PXWndInfo* wi);
    virtual bool OnIdle();
    virtual void OnNewConnection(int32_t index);
    virtual void OnDisconnect(int32_t index);
    virtual void OnModuleMsg(int32_t value, int32_t index, void* ptr);
    virtual void OnGuiPinValueChange(PxGuiPin* pin);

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
                                        int32_t value, void* ptr, float opt);

    PXGUIHostCallback m_host_callback;
    PXGUI_struct_base m_record{};
};
