// The patch the pin rule's tests set pins of, through the engine and through the panel.
#pragma once

namespace pxtest {

// A patch with a pin of each feed: an audio stream fed by an audio wire and one unwired, a
// value input fed by a value wire, a GUI-only pin fed by a value wire, and pins no wire feeds.
inline constexpr const char* kWiredPatch = R"toml(
[modules.shape]
plugin = "utilkit"
module = "zk_4Shaping"
[modules.free]
plugin = "utilkit"
module = "zk_4Shaping"
[modules.scale]
plugin = "utilkit"
module = "zk_DSPFloatScaler"
[modules.fed]
plugin = "utilkit"
module = "zk_DSPFloatScaler"
[modules.tick]
plugin = "utilkit"
module = "zk_Tick"
[modules.label]
plugin = "utilkit"
module = "zk_BoolLabel"
[wires]
audio = ["in.0 -> shape.INPUT", "shape.OUTPUT -> out.0"]
values = ["scale.OUTPUT -> fed.INPUT", "tick.0 -> label.20"]
)toml";

}  // namespace pxtest
