/*
 * Puts the status of a refused JACK client into one sentence for the user. The length of the name
 * is judged before the status, then the texts of the bits that are set are joined, and kNoServer
 * answers when the server failed and nothing more exact was said.
 */
#include "jack_status.h"

#include <jack/jack.h>

#include <array>
#include <utility>

#include "jack_session.h"

namespace pxlive {
namespace {

// jack_status_t's bits, in the words of JACK's own documentation.
constexpr std::array kStatusBits{
    std::pair{JackInvalidOption, "an invalid or unsupported option"},
    std::pair{JackNameNotUnique, "the client name is in use"},
    std::pair{JackServerError, "a communication error with the server"},
    std::pair{JackNoSuchClient, "no such client"},
    std::pair{JackLoadFailure, "the internal client could not be loaded"},
    std::pair{JackInitFailure, "the internal client could not be initialised"},
    std::pair{JackShmFailure, "no access to the shared memory"},
    std::pair{JackVersionError, "a client of another protocol version"},
    std::pair{JackBackendError, "a backend error"},
    std::pair{JackClientZombie, "a zombie client"},
};

}  // namespace

std::string clientRefusal(int status, const std::string& name) {
    // JACK's size counts the terminating zero, so a size of 64 leaves 63 characters.
    const auto longest = static_cast<size_t>(jack_client_name_size()) - 1;
    if (name.size() > longest) {
        return "the JACK client name is " + std::to_string(name.size()) +
               " characters long; JACK takes at most " + std::to_string(longest);
    }
    std::string said;
    for (const auto& [bit, text] : kStatusBits) {
        if ((status & bit) != 0) {
            said += (said.empty() ? "" : ", ") + std::string(text);
        }
    }
    // JackServerFailed is not in the table. Together with JackServerError, say, `said` is filled,
    // and the refusal below names that error instead.
    if ((status & JackServerFailed) != 0 && said.empty()) {
        return kNoServer;
    }
    return "the JACK server refused the client \"" + name + "\"" +
           (said.empty() ? std::string() : ": " + said);
}

}  // namespace pxlive
