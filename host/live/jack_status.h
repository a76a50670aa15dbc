// What JACK said when it refused a client, in words.
#pragma once

#include <string>

namespace pxlive {

// [ui] `status` is the jack_status_t that jack_client_open filled.
std::string clientRefusal(int status, const std::string& name);

}  // namespace pxlive
