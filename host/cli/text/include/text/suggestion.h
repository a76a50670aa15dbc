// "did you mean" for a name given on the command line that is close to a real one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pxcli {

// The one name that differs from `text` only by letter case or by a small typo (at most
// two letters changed, added or left out, and fewer than half of them); nothing when
// no name, or more than one equally close, fits.
std::optional<std::string> closestName(const std::string& text,
                                       const std::vector<std::string>& names);
// "\ndid you mean \"NAME\"?" for the closest name, or nothing.
std::string didYouMean(const std::string& text, const std::vector<std::string>& names);

}  // namespace pxcli
