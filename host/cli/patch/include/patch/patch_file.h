// A patch file: the modules of a patch and the wires between them, as written (TOML).
//
//   [modules.NAME]  plugin = FILE or bare name, module = name, id or index,
//                   set = { PIN = VALUE, ... }   (value pins, as --set takes them)
//   [wires]         audio = ["a.PIN -> b.PIN", ...], values = [...]
//
// `in.N` and `out.N` stand for the channels of the input and output files.
#pragma once

#include <string>
#include <vector>

namespace pxcli {

inline constexpr const char* kInputChannels = "in";
inline constexpr const char* kOutputChannels = "out";

struct PatchSetEntry {
    std::string pin;
    std::string value;  // as text
    int line = 0;
};

struct PatchModuleEntry {
    std::string name;
    std::string plugin;
    std::string module;
    std::vector<PatchSetEntry> set;
    int line = 0;    // the table's header
    int column = 0;  // of the name, which orders modules written on one line
    // The keys' own lines, which errors about them cite.
    int plugin_line = 0;
    int module_line = 0;
};

struct PatchPinName {
    std::string module;
    std::string pin;
    // [any]
    std::string text() const { return module + "." + pin; }
};

struct PatchWireEntry {
    PatchPinName from;
    PatchPinName to;
    std::string text;  // as written
    int line = 0;
};

struct PatchFile {
    std::string path;
    std::vector<PatchModuleEntry> modules;  // in the file's order
    std::vector<PatchWireEntry> audio;
    std::vector<PatchWireEntry> values;
};

// [ui] Throws CliError naming the file, and the line and column of a syntax error or of the
// entry that is wrong.
PatchFile readPatchFile(const std::string& path);

}  // namespace pxcli
