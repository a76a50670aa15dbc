/*
 * Prints the pin table of one module of a plug-in. The module is looked up in the loaded plug-in,
 * its pins are described, and each PinInfo becomes one row of text. That one table is then printed
 * either as bare Markdown or, under a summary line, in aligned columns.
 */
#include "commands/pins_command.h"

#include <iostream>

#include "commands/arguments.h"
#include "commands/option_table.h"
#include "plugins/pin_info.h"
#include "plugins/plugin_lookup.h"
#include "text/text_format.h"
#include "text/text_table.h"

namespace pxcli {
namespace {

constexpr const char* kNone = "-";

TextTable pinTable(const std::vector<PinInfo>& pins) {
    TextTable table({"INDEX", "AUDIO PIN", "NAME", "DIRECTION", "TYPE", "FLAGS", "DEFAULT",
                     "CHOICES", "BOUND"});
    for (const PinInfo& pin : pins) {
        // The cells follow the order of the header. A default or choices text stands in quotes and
        // a missing one is a bare dash, so a text that is present but empty shows as "" and not as
        // none.
        table.add({std::to_string(pin.index),
                   pin.guiOnly() ? "GUI only" : std::to_string(pin.audio_pin), pin.name,
                   directionName(pin.direction), dataTypeName(pin.datatype), flagNames(pin.flags),
                   pin.default_text ? "\"" + escaped(*pin.default_text) + "\"" : kNone,
                   pin.choices ? "\"" + escaped(*pin.choices) + "\"" : kNone,
                   pin.bound ? "yes" : "no"});
    }
    return table;
}

}  // namespace

const CommandUsage kPinsUsage{"pins",
                              "pxhost pins PLUGIN MODULE [--markdown]",
                              "a module's pin table",
                              {&kMarkdownOption},
                              "pxhost pins utilkit zk_Tick"};

int pinsCommand(const std::vector<std::string>& words) {
    const Arguments args(words, kPinsUsage.options);
    args.expectPositional(kPinsUsage.synopsis);
    const auto plugin = loadPlugin(args.positional()[0]);
    const pxhost::ModuleInfo module = findModule(*plugin, args.positional()[1]);
    const std::vector<PinInfo> pins = describePins(*plugin, module.index);
    const TextTable table = pinTable(pins);
    // Markdown output is the table alone, without the summary line below.
    if (args.flag("markdown")) {
        table.printMarkdown(std::cout);
        return 0;
    }
    // Pins that are GUI only are left out of this count: five pins of which two are GUI only give
    // 3.
    size_t audio_side = 0;
    for (const PinInfo& pin : pins) {
        audio_side += pin.guiOnly() ? 0 : 1;
    }
    std::cout << module.name << " (module " << module.index << " of " << args.positional()[0]
              << "): " << counted(pins.size(), "pin", "pins") << ", " << audio_side
              << " on the audio side\n";
    table.printAligned(std::cout, "  ");
    return 0;
}

}  // namespace pxcli
