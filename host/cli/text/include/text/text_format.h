// Small text helpers shared by the commands.
#pragma once

#include <string>
#include <vector>

namespace pxcli {

// The text on one line: backslash, quote, newline, tab and other control or non-ASCII
// bytes written as escapes (\\, \", \n, \t, \xNN).
std::string escaped(const std::string& text);
// The shortest decimal text that reads back as the same number.
std::string shortNumber(float value);
std::string shortNumber(double value);
std::string joined(const std::vector<std::string>& items, const std::string& separator);
// "1 channel", "2 channels".
std::string counted(size_t count, const std::string& singular, const std::string& plural);
// The lines in the order of their first appearance, each once; one that came again says how
// often ("... (188 times)"), so a fault repeated every block is one line of a report.
std::vector<std::string> repeatsCounted(const std::vector<std::string>& lines);

}  // namespace pxcli
