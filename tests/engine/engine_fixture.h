// Patches played by the host engine linked into the test: written to a scratch folder,
// resolved against the built plug-ins and played over a file, on one thread or two.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "io/sound_file.h"
#include "patch/patch_file.h"
#include "patch/patch_wiring.h"
#include "player/patch_player.h"
#include "player/patch_script.h"
#include "text/cli_error.h"

namespace pxtest {

inline constexpr int32_t kRate = 48000;

struct Played {
    std::string timeline;
    std::vector<float> samples;  // the output file, interleaved
    uint64_t position = 0;       // where the engine stood at the end
};

struct PlayOptions {
    std::optional<std::string> script;
    bool threads = false;
    int32_t block = 512;
    bool in_place = false;
    std::optional<uint64_t> length;  // without an input file
    int32_t clock_start = 0;
    // false: a one-module run, as pxhost run plays it (pins written and shown alone).
    bool name_modules = true;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PX_PLUGIN_PATH", PX_PLUGIN_DIR, 1);
        m_folder = std::filesystem::temp_directory_path() /
                   ("px_engine_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = (m_folder / name).string();
        std::ofstream(path) << text;
        return path;
    }

    pxcli::Patch patch(const std::string& toml) const {
        return pxcli::resolvePatch(pxcli::readPatchFile(write("patch.toml", toml)));
    }

    // The patch file `toml` is refused with a message that, after the file's path, begins
    // with `expected`.
    void expectRefused(const std::string& toml, const std::string& expected) const {
        try {
            patch(toml);
            ADD_FAILURE() << "accepted";
        } catch (const pxcli::CliError& error) {
            const std::string message = error.what();
            const std::string path = (m_folder / "patch.toml").string();
            EXPECT_EQ(message.rfind(path + expected, 0), 0u) << message;
        }
    }

    // An input file of `frames` frames whose sample (frame, channel) is `wave`'s.
    std::string input(size_t frames, int32_t channels,
                      const std::function<float(size_t, int32_t)>& wave) const {
        const std::string path = (m_folder / "in.wav").string();
        pxcli::SoundWriter writer(path, pxcli::formatForPath(path, std::nullopt), kRate, channels);
        std::vector<float> samples(frames * static_cast<size_t>(channels));
        for (size_t f = 0; f < frames; ++f) {
            for (int32_t c = 0; c < channels; ++c) {
                samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = wave(f, c);
            }
        }
        writer.write(samples.data(), frames);
        writer.finish();
        return path;
    }

    Played play(const pxcli::Patch& patch, const std::optional<std::string>& in_path,
                const PlayOptions& options) const {
        pxcli::PatchPlay play;
        play.setup.sample_rate = static_cast<float>(kRate);
        play.setup.block_size = options.block;
        play.setup.in_place = options.in_place;
        play.threads = options.threads;
        play.length = options.length;
        play.clock_start = options.clock_start;
        play.name_modules = options.name_modules;
        if (options.script) {
            std::istringstream text(*options.script);
            play.script = pxcli::parseScript(text);
            pxcli::resolvePatchScript(*play.script, patch, options.name_modules);
        }
        std::optional<pxcli::SoundReader> reader;
        if (in_path) {
            reader.emplace(*in_path);
        }
        const std::string out_path = (m_folder / "out.wav").string();
        std::optional<pxcli::SoundWriter> writer;
        if (patch.output_channels > 0) {
            writer.emplace(out_path, pxcli::formatForPath(out_path, std::nullopt), kRate,
                           patch.output_channels);
        }
        Played played;
        {
            pxcli::PatchPlayer player(patch, std::move(play), reader ? &*reader : nullptr,
                                      writer ? &*writer : nullptr);
            std::ostringstream timeline;
            player.play(timeline);
            played.timeline = timeline.str();
            played.position = player.stream().position();
        }
        if (writer) {
            writer->finish();
            pxcli::SoundReader out(out_path);
            played.samples.resize(static_cast<size_t>(out.frames() * out.channels()));
            out.read(played.samples.data(), static_cast<size_t>(out.frames()));
        }
        return played;
    }

    std::filesystem::path m_folder;
};

// A module of `plugin` (its first) under `name`, as a patch file writes it.
inline std::string module(const std::string& name, const std::string& plugin) {
    return "[modules." + name + "]\nplugin = \"" + plugin + "\"\nmodule = 0\n";
}

// matrixenc then matrixdec, with these audio wires.
inline std::string encDec(const std::string& wires) {
    return module("enc", "matrixenc") + module("dec", "matrixdec") + "[wires]\naudio = [" + wires +
           "]\n";
}

// The file's two channels through both.
inline const std::string kChain =
    encDec(R"("in.0 -> enc.0", "in.1 -> enc.1", "enc.2 -> dec.0", "enc.3 -> dec.1",
              "dec.2 -> out.0", "dec.3 -> out.1")");

}  // namespace pxtest
