// Accessor for one GUI pin: every read and write is a call of the GUI object's
// CallHost; the value itself lives in the host.
#pragma once

#include <cstdint>
#include <string>

class PXGUI_base;

class PxGuiPin {
public:
    void Init(int32_t index, PXGUI_base* module);
    int32_t getIndex() const { return m_index; }
    PXGUI_base* getModule() const { return m_module; }

    // The host's 4 bytes as they are: no conversion between integer and float.
    int32_t getValueInt();
    float getValueFloat();
    void setValueInt(int32_t value);
    void setValueFloat(float value);
    std::string getValueText();
    void setValueText(const std::string& text);
    std::u16string getExtraData();

private:
    int32_t readRawValue();

    int32_t m_index = 0;
    PXGUI_base* m_module = nullptr;
};
