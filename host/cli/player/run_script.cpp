/*
 * Turns the text of a script into a flat list of steps, line by line: a line is split into words,
 * a leading "at" becomes a step of its own, and the rest goes to parseCommand. The form of
 * commands and the range of numbers are settled here, while pins and values stay text until they
 * are resolved against a patch. The first bad line throws, so a caller gets the whole script or
 * nothing.
 */
#include "player/run_script.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "text/cli_error.h"

namespace pxcli {
namespace {

using Words = std::vector<std::string>;

class LineError : public CliError {
public:
    LineError(int line, const std::string& message)
        : CliError("script line " + std::to_string(line) + ": " + message) {}
};

Words splitWords(const std::string& line, int number) {
    Words words;
    size_t i = 0;
    while (i < line.size()) {
        // A carriage return counts as a blank, so files with CRLF line ends read the same.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // A # opens a comment only where a word could begin: Gain#2 is one word, and a word that
        // starts with # has to be quoted.
        if (line[i] == '#') {
            break;
        }
        std::string word;
        if (line[i] != '"') {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                word += line[i++];
            }
            words.push_back(word);
            continue;
        }
        ++i;
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            // A backslash is dropped only before a quote or another backslash; in "a\b" it stays
            // as written.
            if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                word += line[i++];
            } else {
                word += c;
            }
        }
        if (!closed) {
            throw LineError(number, "a quoted word has no closing quote");
        }
        // The empty text "" is pushed as a word too. The closing quote ends the word even without
        // a blank after it, so "a"b gives two words.
        words.push_back(word);
    }
    return words;
}

int32_t parseMs(const std::string& text, int line, const std::string& what, int32_t least) {
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The empty text needs its own test, because strtoll leaves end at the terminator there, just
    // as after a good number. A text such as 12ms fails on *end.
    if (text.empty() || *end != '\0' || errno != 0 || value < least || value > INT32_MAX) {
        throw LineError(line, what + " wants a whole number of milliseconds from " +
                                  std::to_string(least) + ", not \"" + text + "\"");
    }
    return static_cast<int32_t>(value);
}

void expectCount(const Words& words, size_t least, size_t most, int line, const std::string& form) {
    if (words.size() < least || words.size() > most) {
        throw LineError(line, "write it as: " + form);
    }
}

// Needs at least one word. "at" is not known here, since parseScript takes it off first.
ScriptStep parseCommand(const Words& words, int line) {
    ScriptStep step;
    step.line = line;
    const std::string& command = words[0];
    if (command == "init") {
        expectCount(words, 1, 2, line, "init [restore]");
        if (words.size() == 2 && words[1] != "restore") {
            throw LineError(line, "init takes only the word restore, not \"" + words[1] + "\"");
        }
        step.kind = ScriptStep::Kind::kInit;
        step.restore = words.size() == 2;
    } else if (command == "host-state") {
        expectCount(words, 2, 2, line, "host-state N");
        errno = 0;
        char* end = nullptr;
        const long long state = std::strtoll(words[1].c_str(), &end, 10);
        if (*end != '\0' || errno != 0 || state < INT32_MIN || state > INT32_MAX) {
            throw LineError(line, "host-state wants a whole number, not \"" + words[1] + "\"");
        }
        step.kind = ScriptStep::Kind::kHostState;
        step.number = static_cast<int32_t>(state);
    } else if (command == "preset" || command == "set") {
        expectCount(words, 3, 3, line, command + " PIN VALUE");
        step.kind = command == "set" ? ScriptStep::Kind::kSet : ScriptStep::Kind::kPreset;
        step.pin = words[1];
        step.value = words[2];
    } else if (command == "idle") {
        // Two forms pass: "idle 100", with the default interval, and "idle 100 every 20". Three
        // words, or another word in place of every, are refused.
        const bool with_every = words.size() == 4 && words[2] == "every";
        if (words.size() != 2 && !with_every) {
            throw LineError(line, "write it as: idle FOR_MS [every MS]");
        }
        step.kind = ScriptStep::Kind::kIdle;
        step.number = parseMs(words[1], line, "idle", 0);
        step.every = with_every ? parseMs(words[3], line, "every", 1) : kDefaultIdleEveryMs;
    } else if (command == "show") {
        expectCount(words, 1, 1, line, "show");
        step.kind = ScriptStep::Kind::kShow;
    } else {
        throw LineError(line, "unknown command \"" + command +
                                  "\"; the commands are init, host-state, preset, set, at, "
                                  "idle and show");
    }
    return step;
}

}  // namespace

std::vector<ScriptStep> parseScript(std::istream& in) {
    std::vector<ScriptStep> steps;
    std::string text;
    // Blank and comment lines are counted too, so the number in a message matches the line in the
    // file.
    for (int line = 1; std::getline(in, text); ++line) {
        Words words = splitWords(text, line);
        if (words.empty()) {
            continue;
        }
        if (words[0] == "at") {
            if (words.size() < 2) {
                throw LineError(line, "write it as: at MS [COMMAND]");
            }
            ScriptStep at;
            at.kind = ScriptStep::Kind::kAt;
            at.line = line;
            at.number = parseMs(words[1], line, "at", 0);
            // "at 500 show" gives two steps with the same line number, kAt with 500 and then
            // kShow; "at 500" alone gives just the first. Whether the times rise from line to line
            // is not checked here.
            steps.push_back(at);
            words.erase(words.begin(), words.begin() + 2);
            if (words.empty()) {
                continue;
            }
            if (words[0] == "at") {
                throw LineError(line, "at cannot be followed by another at");
            }
        }
        steps.push_back(parseCommand(words, line));
    }
    return steps;
}

std::vector<ScriptStep> readScriptFile(const std::string& path) {
    const auto failed = [&path](int error) {
        return CliError("cannot read script " + path + ": " + std::strerror(error));
    };
    std::error_code error;
    // Opening a directory for reading can succeed on some platforms and fail only at the first
    // read, so it is ruled out beforehand. A missing path gives false here and is reported by the
    // open below.
    if (std::filesystem::is_directory(path, error)) {
        throw failed(EISDIR);
    }
    std::ifstream file(path);
    if (!file) {
        throw failed(errno);
    }
    std::vector<ScriptStep> steps = parseScript(file);
    // getline stops in the same way at the end of the file and at a read error. Only bad tells
    // them apart, so that a script cut short is not taken for a whole one.
    if (file.bad()) {
        throw failed(errno);
    }
    return steps;
}

}  // namespace pxcli
