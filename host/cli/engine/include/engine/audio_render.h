// What a module reports while it plays (RenderReport, kept by the engine for each module
// of a patch), and the printer of the states it reported.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "plugins/pin_info.h"
#include "plugins/pin_settings.h"

namespace pxcli {

// What the module reported while it played, gathered as the stretches go by.
struct RenderReport {
    struct StateChange {
        int32_t state = 0;
        uint32_t sample = 0;
    };
    struct Output {
        std::vector<StateChange> kept;
        size_t more = 0;  // changes beyond those kept
    };
    struct NonFinite {
        uint64_t frame = 0;
        size_t output = 0;
        float value = 0.0f;
    };
    std::vector<Output> outputs;          // one per audio output, in pin order
    std::optional<uint32_t> first_sleep;  // sample clock of the first sleep request
    std::optional<NonFinite> first_non_finite;
    uint64_t non_finite = 0;            // NaN and infinite samples in all
    std::vector<std::string> findings;  // problems the host noticed
};

// [any] The audio inputs and outputs of a module, in pin order.
std::vector<PinInfo> audioPins(const std::vector<PinInfo>& pins, int32_t direction);
// [ui] The states each output reported and the first sleep, a line each, after `indent`;
// `who` ("the module ", or nothing) begins the sleep line.
void printStateReport(std::ostream& out, const RenderReport& report,
                      const std::vector<PinInfo>& outputs, const std::string& indent,
                      const std::string& who);

}  // namespace pxcli
