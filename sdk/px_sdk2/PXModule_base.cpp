#include "PXModule_base.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "px_check.h"
#include "px_rules.h"

namespace {

// Used only by builds with checks.
[[maybe_unused]] constexpr const char* kSource = "PXModule_base";
// Room for getPin's out-of-range report with two 32-bit numbers.
[[maybe_unused]] constexpr size_t kOutOfRangeTextSize = 80;
[[maybe_unused]] constexpr const char* kPatchStoreRule =
    "(((PXPinProperties*)ptr)->flags & IO_PATCH_STORE) == 0 || (((PXPinProperties*)ptr)->flags & "
    "IO_PRIVATE) != 0 || ((PXPinProperties*)ptr)->direction == DR_OUT || ( ( "
    "(PXPinProperties*)ptr)->flags & IO_UI_COMMUNICATION) != 0";

// Shared by every module of the plug-in, rewritten by each MOD_GET_PROCESS_INFO.
PXProcessInfo info{};

}  // namespace

PXModule_base::PXModule_base(PXHostCallback host_callback, void* host_ptr)
    : m_host_callback(host_callback),
      m_sub_process(process_delegate::of<&PXModule_base::process_idle>()) {
    // The host reads the whole record, so every byte not set below must be 0.
    std::memset(&m_record, 0, sizeof m_record);
    m_record.magic = kModuleMagic;
    m_record.version = kRecordVersion;
    m_record.host_ptr = host_ptr;
    m_record.object = this;
    m_record.dispatch_entry = &PXModule_base::dispatchEffectClass;
    m_record.process_entry = m_sub_process.RawPointer();
    m_record.event_entry = &PXModule_base::private_HandleEvent;
}

PXModule_base::~PXModule_base() { delete[] m_pins; }

intptr_t PXModule_base::dispatchEffectClass(PXMod_struct_base2* record, int32_t code, int32_t index,
                                            int32_t value, void* ptr, float opt) noexcept {
    return static_cast<PXModule_base*>(record->object)->dispatcher(code, index, value, ptr, opt);
}

void PXModule_base::private_HandleEvent(void* object, PxEvent* e) noexcept {
    static_cast<PXModule_base*>(object)->HandleEvent(e);
}

intptr_t PXModule_base::dispatcher(int32_t code, int32_t index, int32_t value, void* ptr,
                                   float opt) noexcept {
    // Compared unsigned: a negative code is just another code without a request.
    switch (static_cast<uint32_t>(code)) {
    case MOD_OPEN:
        open();
        return 0;
    case MOD_CLOSE:
        close();
        delete this;
        return 1;
    case MOD_NEW_SAMPLE_RATE:
        setSampleRate(opt);
        return 0;
    case MOD_NEW_BLOCK_SIZE:
        setBlockSize(value);
        return 0;
    case MOD_GET_PIN_PROPERTIES: {
        // The host's record is passed on as it is: the host clears it.
        auto* properties = static_cast<PXPinProperties*>(ptr);
        const bool described = getPinProperties(index, properties);
        PX_CHECK(kSource, !described || px_follows_patch_store_rule(*properties), kPatchStoreRule);
        return described ? 1 : 0;
    }
    case MOD_RESUME:
        Resume();
        if (index > 0) {
            VoiceReset(index);
        }
        return 0;
    case MOD_GUI_NOTIFY:
        OnGuiNotify(value, index, ptr);
        return 0;
    case MOD_GET_PROCESS_INFO:
        info.word0 = kProcessInfoWord0;
        info.word1 = static_cast<int32_t>(sizeof m_sub_process);
        info.word2 = &m_sub_process;
        info.word3 = kProcessInfoWord3;
        return reinterpret_cast<intptr_t>(&info);
    case MOD_FORBIDDEN_7:
    case MOD_FORBIDDEN_10:
        PX_CHECK(kSource, false, "false");
        return 0;
    default:
        return 0;
    }
}

void PXModule_base::open() noexcept {
    // A second MOD_OPEN frees the pins of the first and binds anew, rather than being
    // ignored: every open then asks the host exactly what the first one asked (pin
    // count, descriptions, buffers), so the host sees the same calls as before and
    // only the lost pin array is gone. Nothing keeps a pin across requests.
    delete[] m_pins;
    m_pins = nullptr;
    m_pin_count = 0;
    const intptr_t host_count = CallHost(HOST_GET_PIN_COUNT);
    // A count beyond 32 bits or memory that cannot be had leaves the module without
    // pins rather than letting an exception reach the host.
    if (host_count > 0 && host_count <= INT32_MAX) {
        m_pins = new (std::nothrow) PXPin[static_cast<size_t>(host_count)];
        m_pin_count = m_pins != nullptr ? static_cast<int32_t>(host_count) : 0;
    }
    const int32_t n = m_pin_count;

    PXPinProperties properties;
    int32_t i = 0;
    int32_t k = 0;
    while (getPinProperties_clean(i, &properties) && k < n) {
        if (px_has_audio_side_pin(properties.flags)) {
            m_pins[k].Init(this, k, properties.datatype, properties.variable_ptr);
            ++k;
        }
        ++i;
    }

    // With i == 0 this asks for index -1, which no module describes.
    getPinProperties_clean(i - 1, &properties);
    if (px_repeats_last_pin(properties.flags)) {
        for (; k < n; ++k) {
            m_pins[k].Init(this, k, properties.datatype, nullptr);
        }
    }
}

void PXModule_base::close() noexcept {}
void PXModule_base::OnPlugStateChange(PXPin*) noexcept {}
void PXModule_base::OnInputStatusChange(int32_t, state_type) noexcept {}
void PXModule_base::setSampleRate(float sample_rate) noexcept { m_sample_rate = sample_rate; }
void PXModule_base::setBlockSize(int32_t block_size) noexcept { m_block_size = block_size; }
float PXModule_base::getSampleRate() noexcept { return m_sample_rate; }
int32_t PXModule_base::getBlockSize() noexcept { return m_block_size; }
bool PXModule_base::getPinProperties(int32_t, PXPinProperties*) noexcept { return false; }
bool PXModule_base::getName(char*) noexcept { return false; }
bool PXModule_base::getUniqueId(char*) noexcept { return false; }
void PXModule_base::Resume() noexcept {}
void PXModule_base::VoiceReset(int32_t) noexcept {}
void PXModule_base::OnMidiData(uint32_t, uint32_t, int16_t) noexcept {}
void PXModule_base::OnGuiNotify(int32_t, int32_t, void*) noexcept {}
void PXModule_base::process_idle(int32_t, int32_t) {}
void PXModule_base::process_sleep(int32_t, int32_t) { CallHost(HOST_SLEEP); }

void PXModule_base::process_countdown_step(int32_t& countdown, int32_t count) {
    // Stops at the lowest value instead of overflowing, so the module keeps asking to sleep.
    const int64_t left = int64_t{countdown} - count;
    countdown = left < INT32_MIN ? INT32_MIN : static_cast<int32_t>(left);
    if (countdown <= 0) {
        CallHost(HOST_SLEEP);
    }
}

intptr_t PXModule_base::CallHost(int32_t code, int32_t index, int32_t value, void* ptr, float opt) {
    if (m_host_callback == nullptr) {
        return 0;
    }
    return m_host_callback(&m_record, code, index, value, ptr, opt);
}

uint32_t PXModule_base::SampleClock() {
    return static_cast<uint32_t>(CallHost(HOST_GET_SAMPLE_CLOCK));
}

PXPin* PXModule_base::getPin(int32_t index) {
    PX_CHECK(kSource, m_pins != nullptr, "m_pins != 0");
#if PX_CHECKS
    // A pin number past the host's count would answer memory of something else: the report
    // names the number asked for and the count.
    if (m_pins != nullptr && (index < 0 || index >= m_pin_count)) {
        char text[kOutOfRangeTextSize];
        std::snprintf(text, sizeof text, "getPin(%d) of %d pins: 0 <= index < pin count",
                      static_cast<int>(index), static_cast<int>(m_pin_count));
        ::px::px_report(kSource, text);
    }
#endif
    return m_pins + index;
}

bool PXModule_base::getPinProperties_clean(int32_t index, PXPinProperties* properties) {
    std::memset(properties, 0, sizeof *properties);
    return getPinProperties(index, properties);
}

void PXModule_base::HandleEvent(PxEvent* e) noexcept {
    PX_CHECK(kSource, e->time_stamp == SampleClock(), "e->time_stamp == SampleClock()");
    switch (e->event_kind) {
    case EV_PIN_STATUS:
        deliverPinStatus(*e);
        break;
    case EV_MIDI:
        // Only the lower 16 bits of value2 travel, read as a signed number.
        OnMidiData(e->time_stamp, static_cast<uint32_t>(e->value1),
                   static_cast<int16_t>(static_cast<uint16_t>(e->value2)));
        break;
    case EV_RUN_DELAYED:
        delayed_delegate(reinterpret_cast<PXDelayedEntry>(e->data)).RawPointer()(this);
        break;
    default:
        break;
    }
}

void PXModule_base::deliverPinStatus(const PxEvent& e) {
    // A pin number outside the pin array (or an event before any pins exist) would
    // read and write out of bounds, and a pin left unbound has no module to tell:
    // such events are ignored.
    const bool in_range = e.data >= 0 && e.data < m_pin_count;
    PX_CHECK(kSource, in_range, "e->data < pin count");
    if (in_range && m_pins[e.data].getModule() != nullptr) {
        m_pins[e.data].OnStatusUpdate(static_cast<state_type>(e.value1));
    }
}

void PXModule_base::AddEvent(uint32_t time_stamp, int32_t kind, int32_t value1, int32_t value2,
                             intptr_t data) {
    PX_CHECK(kSource, time_stamp >= SampleClock(), "p_time_stamp >= SampleClock()");
    PxEvent e{time_stamp, kind, value1, value2, data, nullptr};
    CallHost(HOST_ADD_EVENT, 0, 0, &e);
}

void PXModule_base::setSubProcess(process_delegate routine) {
    if (routine == m_sub_process) {
        return;
    }
    m_sub_process = routine;
    // The host must find the new entry in the record when it hears of the change.
    m_record.process_entry = m_sub_process.RawPointer();
    CallHost(HOST_PROCESS_CHANGED);
}
