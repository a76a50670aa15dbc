// The JSON documents pxhost writes (validate --json, render, inspect and run --json): nested
// objects and arrays, one member or element a line, indented by two spaces.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace pxcli::validate {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : m_out(out) {}

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    void key(const std::string& name);
    void value(const std::string& text);
    void value(const char* text) { value(std::string(text)); }
    void value(uint64_t number) { scalar(std::to_string(number)); }
    void value(int32_t number) { scalar(std::to_string(number)); }
    void value(bool flag) { scalar(flag ? "true" : "false"); }
    // A float to nine significant digits, which read back give the same float; JSON has no
    // NaN or infinity, so those are the strings "NaN", "inf" and "-inf".
    void value(float number);
    // A number already written as JSON writes numbers ("10.646").
    void numberText(const std::string& digits) { scalar(digits); }

    void member(const std::string& name, const std::string& text) {
        key(name);
        value(text);
    }
    template <typename T>
    void member(const std::string& name, T number) {
        key(name);
        value(number);
    }

private:
    void nextLine();
    void scalar(const std::string& text);
    void open(char bracket);
    void close(char bracket);

    std::ostream& m_out;
    std::vector<bool> m_empty;  // per open container: nothing written in it yet
    bool m_after_key = false;
};

}  // namespace pxcli::validate
