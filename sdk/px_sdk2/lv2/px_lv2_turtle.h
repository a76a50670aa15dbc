// The Turtle an LV2 host reads from a bundle: manifest.ttl, naming each plug-in, its
// binary and its description file, and one description per module with its ports.
#pragma once

#include <string>
#include <vector>

#include "px_lv2_registry.h"

namespace px_lv2 {

// The description file of a module in the bundle.
std::string descriptionFile(const ExportedModule& module);

std::string manifestTurtle(const Registry& registry, const std::string& uri_base,
                           const std::string& binary);

std::string moduleTurtle(const ExportedModule& module, const std::string& uri_base);

}  // namespace px_lv2
