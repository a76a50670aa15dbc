/*
 * Gathers standard input into a buffer and handles it line by line on the polling thread. Bytes
 * after the last newline stay buffered, so a command may arrive in pieces over several polls.
 */
#include "liveplay/typed_commands.h"

#include <poll.h>
#include <unistd.h>

#include <iostream>
#include <stdexcept>

namespace pxcli {
namespace {

constexpr size_t kChunk = 256;

}  // namespace

TypedCommands::TypedCommands(Parse parse, std::string who, std::string form, HostExchange& exchange)
    : m_parse(std::move(parse)),
      m_who(std::move(who)),
      m_form(std::move(form)),
      m_exchange(exchange) {}

void TypedCommands::poll() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    // The zero timeout makes this a mere question, and reading only after a yes keeps read() from
    // blocking the caller.
    while (m_open && ::poll(&in, 1, 0) == 1) {
        char bytes[kChunk];
        const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
        // End of input stays readable for good, so without closing here the loop would come round
        // at every poll.
        if (got <= 0) {
            m_open = false;
            return;
        }
        m_pending.append(bytes, static_cast<size_t>(got));
        for (size_t end = m_pending.find('\n'); end != std::string::npos;
             end = m_pending.find('\n')) {
            handle(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
    }
}

void TypedCommands::handle(const std::string& line) {
    const std::string kSet = "set ";
    if (line.empty()) {
        return;
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (line.rfind(kSet, 0) != 0) {
        std::cerr << m_who << ": \"" << line << "\" is not \"set " << m_form << "\"\n";
        return;
    }
    try {
        // "set gain=3" hands "gain=3" to the parser; a full exchange drops the value with a
        // message rather than waiting.
        if (!m_exchange.toAudio(m_parse(line.substr(kSet.size())))) {
            std::cerr << m_who << ": too many commands waiting; \"" << line << "\" dropped\n";
        }
    } catch (const std::invalid_argument& error) {
        std::cerr << m_who << ": " << error.what() << '\n';
    }
}

}  // namespace pxcli
