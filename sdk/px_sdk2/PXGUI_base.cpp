/*
 * Carries requests both ways between the host and one GUI object. The constructor fills a record
 * with a static entry function and the object's address; a request made through that entry
 * recovers the object and goes to the virtual dispatcher, whose switch unpacks the arguments and
 * picks a handler. Most handlers here are empty defaults for modules to override. In the other
 * direction, the pin, capture and idle helpers go through CallHost, which sends the same record
 * along with each request.
 */
#include "PXGUI_base.h"

#include <bit>
#include <cstring>

#include "PXGUI_Pin.h"
#include "px_rules.h"

namespace {

// The one accessor of this plug-in, shared by all its GUI objects.
PxGuiPin shared_pin;

}  // namespace

PXGUI_base::PXGUI_base(PXGUIHostCallback host_callback, void* host_ptr)
    : m_host_callback(host_callback) {
    // The host reads the whole record, so every byte not set below must be 0.
    std::memset(&m_record, 0, sizeof m_record);
    m_record.magic = kGuiMagic;
    m_record.dispatch_entry = &PXGUI_base::dispatchEffectClass;
    // Stored as a PXGUI_base pointer, the same type dispatchEffectClass casts it back to; the
    // virtual call there then reaches the derived module.
    m_record.object = this;
    m_record.host_ptr = host_ptr;
    m_record.version = kRecordVersion;
}

PXGUI_base::~PXGUI_base() = default;

intptr_t PXGUI_base::dispatchEffectClass(PXGUI_struct_base* record, int32_t opcode, int32_t index,
                                         int32_t value, void* ptr, float opt) noexcept {
    return static_cast<PXGUI_base*>(record->object)->dispatcher(opcode, index, value, ptr, opt);
}

intptr_t PXGUI_base::dispatcher(int32_t opcode, int32_t index, int32_t value, void* ptr,
                                float opt) noexcept {
    // Cast before the opcode is known, so it means something only in the paint, mouse and window
    // cases; GUI_MODULE_MSG passes the raw pointer on.
    auto* wi = static_cast<PXWndInfo*>(ptr);
    // Mouse flags travel as the bit pattern of the float argument.
    const auto flags = std::bit_cast<unsigned>(opt);
    switch (opcode) {
    case GUI_INITIALISE:
        Initialise(index == kInitialiseFlagTrue);
        return 0;
    case GUI_CLOSE:
        close();
        // Needs an object created with new, as px_make_gui does. The record is a member, so the
        // host's pointer to it dies here too, and nothing after this line may touch the object:
        // the answer is a constant.
        delete this;
        return 1;
    case GUI_PAINT:
        // The 32-bit index is sign-extended to pointer width before it becomes a handle, so -2
        // stays -2 in 64 bits.
        paint(reinterpret_cast<HDC>(static_cast<intptr_t>(index)), wi);
        return 0;
    case GUI_LBUTTON_DOWN:
        OnLButtonDown(wi, flags, pxpoint(index, value));
        return 0;
    case GUI_LBUTTON_UP:
        OnLButtonUp(wi, flags, pxpoint(index, value));
        return 0;
    case GUI_MOUSE_MOVE:
        OnMouseMove(wi, flags, pxpoint(index, value));
        return 0;
    case GUI_MODULE_MSG:
        OnModuleMsg(value, index, ptr);
        return 0;
    case GUI_PIN_VALUE_CHANGE: {
        // Its own accessor, so getPin inside the handler cannot re-aim it.
        PxGuiPin pin;
        pin.Init(index, this);
        OnGuiPinValueChange(&pin);
        return 0;
    }
    case GUI_WINDOW_OPEN:
        OnWindowOpen(wi);
        return 0;
    case GUI_WINDOW_CLOSE:
        OnWindowClose(wi);
        return 0;
    case GUI_IDLE:
        return OnIdle() ? 1 : 0;
    case GUI_NEW_CONNECTION:
        OnNewConnection(index);
        return 0;
    case GUI_DISCONNECT:
        OnDisconnect(index);
        return 0;
    default:
        return 0;
    }
}

void PXGUI_base::Initialise(bool) noexcept { SetupPins(); }
void PXGUI_base::close() noexcept {}
void PXGUI_base::paint(HDC, PXWndInfo*) noexcept {}
void PXGUI_base::OnLButtonDown(PXWndInfo*, unsigned, pxpoint) noexcept {}
void PXGUI_base::OnLButtonUp(PXWndInfo*, unsigned, pxpoint) noexcept {}
void PXGUI_base::OnMouseMove(PXWndInfo*, unsigned, pxpoint) noexcept {}
void PXGUI_base::OnWindowOpen(PXWndInfo*) noexcept {}
void PXGUI_base::OnWindowClose(PXWndInfo*) noexcept {}
bool PXGUI_base::OnIdle() noexcept { return false; }
void PXGUI_base::OnNewConnection(int32_t) noexcept {}
void PXGUI_base::OnDisconnect(int32_t) noexcept {}
void PXGUI_base::OnModuleMsg(int32_t, int32_t, void*) noexcept {}
void PXGUI_base::OnGuiPinValueChange(PxGuiPin*) noexcept {}
void PXGUI_base::SetupPins() {}

intptr_t PXGUI_base::CallHost(int32_t opcode, int32_t index, int32_t value, void* ptr, float opt) {
    // With no callback, GetCapture therefore reads false, and pin reads give 0 or an empty text.
    if (m_host_callback == nullptr) {
        return 0;
    }
    return m_host_callback(&m_record, opcode, index, value, ptr, opt);
}

void PXGUI_base::AddGuiPlug(EPlugDataType type, EDirection direction, const char* name) {
    // The type travels in the index argument and the direction in the value argument.
    CallHost(GUIHOST_ADD_PLUG, type, direction, const_cast<char*>(name));
    SetupPins();
}

void PXGUI_base::SetCapture(PXWndInfo* wi) { CallHost(GUIHOST_SET_CAPTURE, 0, 0, wi); }
void PXGUI_base::ReleaseCapture(PXWndInfo* wi) { CallHost(GUIHOST_RELEASE_CAPTURE, 0, 0, wi); }
bool PXGUI_base::GetCapture(PXWndInfo* wi) { return CallHost(GUIHOST_GET_CAPTURE, 0, 0, wi) != 0; }

void PXGUI_base::SetIdle(bool on) { CallHost(GUIHOST_SET_IDLE, on ? kIdleOn : kIdleOff); }

PxGuiPin* PXGUI_base::getPin(int32_t index) {
    shared_pin.Init(index, this);
    return &shared_pin;
}
