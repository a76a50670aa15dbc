// Lines "set SETTING" on standard input while a live run plays, read without waiting:
// each becomes a command the callback applies at its next period.
#pragma once

#include <functional>
#include <string>

#include "command_queue.h"

namespace pxcli {

class TypedCommands {
public:
    // `parse` turns a setting into a command or throws std::invalid_argument; `who`
    // ("pxhost play") begins each message, `form` ("PIN=VALUE") names what set takes.
    using Parse = std::function<pxlive::ValueCommand(const std::string&)>;
    TypedCommands(Parse parse, std::string who, std::string form, pxlive::CommandQueue& queue);

    // [main thread] Takes what standard input holds now.
    void poll();

private:
    void handle(const std::string& line);

    Parse m_parse;
    std::string m_who;
    std::string m_form;
    pxlive::CommandQueue& m_queue;
    std::string m_pending;
    bool m_open = true;
};

}  // namespace pxcli
