// Lines "set SETTING" on standard input while a live run plays, read without waiting:
// each becomes a value the callback applies at its next period.
#pragma once

#include <functional>
#include <string>

#include "engine/host_exchange.h"

namespace pxcli {

class TypedCommands {
public:
    // `parse` turns a setting into a value or throws std::invalid_argument; `who`
    // ("pxhost play") begins each message, `form` ("PIN=VALUE") names what set takes.
    using Parse = std::function<PinValue(const std::string&)>;
    // [ui]
    TypedCommands(Parse parse, std::string who, std::string form, HostExchange& exchange);

    // [ui] Takes what standard input holds now.
    void poll();

private:
    void handle(const std::string& line);

    Parse m_parse;
    std::string m_who;
    std::string m_form;
    HostExchange& m_exchange;
    std::string m_pending;
    bool m_open = true;
};

}  // namespace pxcli
