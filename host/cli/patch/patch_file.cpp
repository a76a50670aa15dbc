/*
 * Turns the TOML text of a patch into a PatchFile, checking its shape but not whether the
 * plug-ins, modules, pins or channels it names exist. readPatchFile tests that the path can be
 * opened, parses it and hands the root table to Reader, which walks the modules and the wires.
 * Names, values and wires are copied out as text with their line numbers, so the result keeps
 * nothing of the parsed tree and later checks can still cite the file. The first fault found ends
 * the reading with a CliError.
 */
#include "patch/patch_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <tuple>

#include "text/cli_error.h"

namespace pxcli {
namespace {

constexpr std::string_view kArrow = "->";

// Puts path, line and column in front of a message, in the form readPatchFile also gives to syntax
// errors. The position becomes text at once, so the error does not depend on the parsed tree,
// which is gone by the time it is caught.
class EntryError : public CliError {
public:
    EntryError(const std::string& path, const toml::source_region& where,
               const std::string& message)
        : CliError(path + ":" + std::to_string(where.begin.line) + ":" +
                   std::to_string(where.begin.column) + ": " + message) {}
};

// Strips spaces and tabs only. Empty or blank text gives an empty string, which pinName then
// refuses. For "  a.X " first is 2 and last is 4, so three characters remain.
std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// A scalar as the command line would give it: numbers in their shortest form.
std::optional<std::string> scalarText(const toml::node& node) {
    if (const auto* text = node.as_string()) {
        return text->get();
    }
    if (const auto* integer = node.as_integer()) {
        return std::to_string(integer->get());
    }
    if (const auto* real = node.as_floating_point()) {
        // Without a precision, std::to_chars writes the shortest digits that read back as the same
        // double, so 0.50 becomes "0.5"; 64 characters are enough for that. It writes no
        // terminating null, so the string is built up to the returned end pointer.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, real->get());
        return std::string(buffer, result.ptr);
    }
    if (const auto* flag = node.as_boolean()) {
        return flag->get() ? "1" : "0";
    }
    // Tables, arrays, dates and times have no such text; readModule turns the empty result into an
    // error naming the pin.
    return std::nullopt;
}

// "an integer (5)", as a type error names what it found.
std::string typeName(const toml::node& node) {
    std::ostringstream value;
    // Only the integer and float cases dereference scalarText's result, since it gives a text for
    // both.
    switch (node.type()) {
    case toml::node_type::integer:
        value << "an integer (" << *scalarText(node) << ")";
        break;
    case toml::node_type::floating_point:
        value << "a float (" << *scalarText(node) << ")";
        break;
    case toml::node_type::boolean:
        value << "a bool (" << (node.as_boolean()->get() ? "true" : "false") << ")";
        break;
    case toml::node_type::string:
        value << "a text";
        break;
    case toml::node_type::table:
        value << "a table";
        break;
    case toml::node_type::array:
        value << "an array";
        break;
    default:
        value << "a date or time";
    }
    return value.str();
}

class Reader {
public:
    explicit Reader(std::string path) : m_path(std::move(path)) {}

    PatchFile read(const toml::table& root) {
        PatchFile patch;
        patch.path = m_path;
        for (auto&& [key, node] : root) {
            const std::string name(key.str());
            if (name == "modules") {
                readModules(node, patch);
            } else if (name == "wires") {
                readWires(node, patch);
            } else {
                throw EntryError(m_path, key.source(),
                                 "unknown table \"" + name +
                                     "\"; a patch has [modules.NAME] tables and [wires]");
            }
        }
        // Holds both for a missing [modules] and for one with nothing in it. A missing [wires] is
        // accepted and leaves both wire lists empty.
        if (patch.modules.empty()) {
            throw CliError(m_path + ": the patch has no modules; add a [modules.NAME] table");
        }
        return patch;
    }

private:
    // The reference points into the parsed tree, which stays alive until the read call in
    // readPatchFile has finished.
    const toml::table& tableOf(const toml::node& node, const std::string& what) const {
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            throw EntryError(m_path, node.source(), what + " must be a table");
        }
        return *table;
    }

    // A plug-in is named by a text; a module by a text or its index.
    std::string nameOf(const toml::node& node, const std::string& what, bool index_too) const {
        // An index is kept as text, so module = 2 and module = "2" give the same entry.
        if (node.is_string() || (index_too && node.is_integer())) {
            return *scalarText(node);
        }
        throw EntryError(m_path, node.source(),
                         what + " must be " + (index_too ? "a text or a whole number" : "a text") +
                             ", not " + typeName(node));
    }

    void readModules(const toml::node& node, PatchFile& patch) const {
        for (auto&& [key, entry] : tableOf(node, "modules")) {
            PatchModuleEntry module;
            module.name = std::string(key.str());
            module.line = static_cast<int>(key.source().begin.line);
            module.column = static_cast<int>(key.source().begin.column);
            // A wire end is split at its first dot, so a quoted key such as "a.b" could never be
            // reached by a wire, and a module called in or out would be taken for the files'
            // channels.
            if (module.name == kInputChannels || module.name == kOutputChannels ||
                module.name.empty() || module.name.find('.') != std::string::npos) {
                throw EntryError(m_path, key.source(),
                                 "a module cannot be named \"" + module.name +
                                     "\" (in and out are the files' channels; names have no dots)");
            }
            readModule(tableOf(entry, "modules." + module.name), module);
            patch.modules.push_back(std::move(module));
        }
        // The table keeps its keys sorted; the patch keeps the modules as written.
        std::stable_sort(patch.modules.begin(), patch.modules.end(),
                         [](const PatchModuleEntry& a, const PatchModuleEntry& b) {
                             // The column separates modules that share a line, as in an inline
                             // table. Resolver::order falls back on this order when the wires
                             // leave a choice, so it shows in the final patch.
                             return std::tie(a.line, a.column) < std::tie(b.line, b.column);
                         });
    }

    void readModule(const toml::table& table, PatchModuleEntry& module) const {
        const std::string where = "modules." + module.name;
        for (auto&& [key, node] : table) {
            const std::string name(key.str());
            const int line = static_cast<int>(node.source().begin.line);
            if (name == "plugin") {
                module.plugin = nameOf(node, where + ".plugin", false);
                module.plugin_line = line;
            } else if (name == "module") {
                module.module = nameOf(node, where + ".module", true);
                module.module_line = line;
            } else if (name == "set") {
                for (auto&& [pin, value] : tableOf(node, where + ".set")) {
                    const auto text = scalarText(value);
                    if (!text) {
                        throw EntryError(m_path, value.source(),
                                         where + ".set." + std::string(pin.str()) +
                                             " must be a number, a bool or a text");
                    }
                    // Settings stay in the table's sorted key order, unlike modules. Each carries
                    // its own line, so a bad value can be cited by itself.
                    module.set.push_back({std::string(pin.str()), *text,
                                          static_cast<int>(value.source().begin.line)});
                }
            } else {
                throw EntryError(m_path, key.source(),
                                 "unknown key \"" + name + "\" in [" + where +
                                     "]; a module takes plugin, module and set");
            }
        }
        // An empty text counts as missing. There may be no key to point at, so the error cites the
        // table's header line.
        if (module.plugin.empty() || module.module.empty()) {
            throw CliError(m_path + ":" + std::to_string(module.line) + ": [" + where +
                           "] needs both plugin and module");
        }
    }

    void readWires(const toml::node& node, PatchFile& patch) const {
        for (auto&& [key, list] : tableOf(node, "wires")) {
            const std::string name(key.str());
            if (name != "audio" && name != "values") {
                throw EntryError(
                    m_path, key.source(),
                    "unknown key \"" + name + "\" in [wires]; wires are audio or values");
            }
            const toml::array* wires = list.as_array();
            if (wires == nullptr) {
                throw EntryError(m_path, list.source(), "wires." + name + " must be a list");
            }
            auto& into = name == "audio" ? patch.audio : patch.values;
            for (const toml::node& wire : *wires) {
                into.push_back(readWire(wire));
            }
        }
    }

    PatchPinName pinName(const std::string& text, const toml::node& node,
                         const std::string& wire) const {
        // Splits at the first dot, so "enc.Out.L" means module "enc" and pin "Out.L". A missing
        // dot, or nothing on one side of it, is refused.
        const size_t dot = text.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) {
            throw EntryError(
                m_path, node.source(),
                "wire \"" + wire + "\": \"" + text + "\" is not MODULE.PIN (or in.N, out.N)");
        }
        return {text.substr(0, dot), text.substr(dot + 1)};
    }

    PatchWireEntry readWire(const toml::node& node) const {
        const auto* text = node.as_string();
        if (text == nullptr) {
            throw EntryError(m_path, node.source(), "a wire is a text \"a.PIN -> b.PIN\"");
        }
        const std::string& wire = text->get();
        const size_t arrow = wire.find(kArrow);
        // The second search refuses chains such as "a.X -> b.Y -> c.Z"; each connection needs its
        // own entry.
        if (arrow == std::string::npos || wire.find(kArrow, arrow + 1) != std::string::npos) {
            throw EntryError(m_path, node.source(),
                             "wire \"" + wire + "\" is not written \"a.PIN -> b.PIN\"");
        }
        PatchWireEntry entry;
        entry.text = wire;
        entry.line = static_cast<int>(node.source().begin.line);
        // In "enc.Mid -> out.0" the arrow is at 8: the first 8 characters trim to "enc.Mid", and
        // the rest, from 10, trims to "out.0".
        entry.from = pinName(trimmed(std::string_view(wire).substr(0, arrow)), node, wire);
        entry.to =
            pinName(trimmed(std::string_view(wire).substr(arrow + kArrow.size())), node, wire);
        return entry;
    }

    std::string m_path;
};

}  // namespace

PatchFile readPatchFile(const std::string& path) {
    std::error_code error;
    // Opening a directory for reading can succeed on some platforms, so it is refused before the
    // stream test. The error code overload keeps a failed lookup from throwing; such a path falls
    // through to the open below.
    if (std::filesystem::is_directory(path, error)) {
        throw CliError("cannot read patch " + path + ": " + std::strerror(EISDIR));
    }
    if (!std::ifstream(path)) {
        throw CliError("cannot read patch " + path + ": " + std::strerror(errno));
    }
    try {
        // Only syntax errors are caught here; a CliError thrown by Reader already names its place
        // and passes through.
        return Reader(path).read(toml::parse_file(path));
    } catch (const toml::parse_error& error) {
        const toml::source_position& at = error.source().begin;
        throw CliError(path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
                       ": " + std::string(error.description()));
    }
}

}  // namespace pxcli
