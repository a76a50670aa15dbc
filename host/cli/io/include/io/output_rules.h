// What every command that writes a sound file checks before and after writing it.
#pragma once

#include <string>

#include "io/sound_file.h"

namespace pxcli {

// Integer samples clipped at full scale: a warning on standard error naming the command,
// or, when `strict`, a CliError.
void reportClipped(const SoundWriter& writer, const SoundFormat& format, bool strict,
                   const std::string& command);

}  // namespace pxcli
