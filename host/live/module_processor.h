// One audio module as a block processor: its audio inputs and outputs are the channels.
#pragma once

#include <memory>
#include <optional>

#include "audio_instance.h"
#include "block_processor.h"

namespace pxlive {

class ModuleProcessor final : public BlockProcessor {
public:
    ModuleProcessor(const pxhost::PluginLibrary& plugin, int32_t module_index, std::string name);
    std::vector<std::string> inputNames() const override { return m_input_names; }
    std::vector<std::string> outputNames() const override { return m_output_names; }
    void prepare(float sample_rate, int32_t period) override;
    void process(const float* const* inputs, float* const* outputs, int32_t frames) override;
    void apply(const ValueCommand& command) override;
    void finish() override;
    // "PIN=VALUE" of a value input, by name or index, as a command; throws
    // std::invalid_argument naming what is wrong.
    ValueCommand parseSetting(const std::string& text) const;
    std::vector<std::pair<std::string, const pxrt::Tally*>> moduleTallies() const override {
        return {{m_name, &m_tally}};
    }

private:
    const pxhost::PluginLibrary& m_plugin;
    int32_t m_index;
    std::string m_name;
    struct ValuePin {
        int32_t pin;
        int32_t datatype;
        std::string name;
        std::string choices;
    };
    std::vector<ValuePin> m_values;  // value inputs
    // The values set so far, by value input, given again to an instance made anew.
    std::vector<std::optional<int32_t>> m_set;
    std::vector<int32_t> m_inputs;  // audio pins
    std::vector<int32_t> m_outputs;
    std::vector<std::string> m_input_names;
    std::vector<std::string> m_output_names;
    std::unique_ptr<pxhost::AudioInstance> m_audio;
    pxrt::Tally m_tally;
};

}  // namespace pxlive
