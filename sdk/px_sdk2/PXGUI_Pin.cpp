#include "PXGUI_Pin.h"

#include <bit>
#include <vector>

#include "PXGUI_base.h"
#include "px_codes.h"

void PxGuiPin::Init(int32_t index, PXGUI_base* module) {
    m_index = index;
    m_module = module;
}

int32_t PxGuiPin::readRawValue() {
    // A host that writes nothing leaves 0.
    int32_t buffer = 0;
    m_module->CallHost(GUIHOST_GET_PIN_VALUE, m_index, 0, &buffer);
    return buffer;
}

int32_t PxGuiPin::getValueInt() { return readRawValue(); }

float PxGuiPin::getValueFloat() { return std::bit_cast<float>(readRawValue()); }

void PxGuiPin::setValueInt(int32_t value) {
    m_module->CallHost(GUIHOST_SET_PIN_VALUE, m_index, value, nullptr, 0.0f);
}

void PxGuiPin::setValueFloat(float value) {
    m_module->CallHost(GUIHOST_SET_PIN_VALUE, m_index, 0, nullptr, value);
}

std::string PxGuiPin::getValueText() {
    const auto* text =
        reinterpret_cast<const char*>(m_module->CallHost(GUIHOST_GET_PIN_TEXT, m_index));
    return text != nullptr ? std::string(text) : std::string();
}

void PxGuiPin::setValueText(const std::string& text) {
    // Always a real NUL-terminated text, a single NUL for an empty one.
    m_module->CallHost(GUIHOST_SET_PIN_TEXT, m_index, 0, const_cast<char*>(text.c_str()));
}

std::u16string PxGuiPin::getExtraData() {
    const intptr_t needed = m_module->CallHost(GUIHOST_GET_PIN_EXTRA_DATA, m_index);
    // Nothing to fetch: the second request is not made.
    if (needed < 1 || needed > INT32_MAX) {
        return {};
    }
    std::vector<char16_t> buffer(static_cast<size_t>(needed), u'\0');
    m_module->CallHost(GUIHOST_GET_PIN_EXTRA_DATA, m_index, static_cast<int32_t>(needed),
                       buffer.data());
    // Up to the first NUL, and never past the buffer when the host wrote none.
    size_t length = 0;
    while (length < buffer.size() && buffer[length] != u'\0') {
        ++length;
    }
    return std::u16string(buffer.data(), length);
}
