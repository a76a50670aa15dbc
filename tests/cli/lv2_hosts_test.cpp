// Our LV2 bundles in hosts no one here wrote: Debian's validator finds no error in them,
// lv2ls and lv2info see every module with its ports; lv2apply and ffmpeg's lv2 filter play
// one table of modules and settings to the same samples as pxhost render, and jalv plays
// the decoder live on a dummy JACK server at the offline render's level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "audio_instance.h"
#include "loaded_plugin.h"
#include "px_codes.h"
#include "px_rules.h"
#include "pxhost_runner.h"

namespace {

using pxtest::runShell;
using pxtest::ScratchFolder;

// A sanitizer build's bundle binaries need its runtime in the program that loads them:
// the tests that run them in outside hosts are for the other builds.
using pxtest::kSanitized;

const char* const kBundles[] = {"matrixdec", "matrixenc", "utilkit", "example"};

// The modules of our bundles, each with settings for its control ports as LV2 symbols and
// as pxhost pin names. pxhost render plays with blocks of 512, its default; lv2apply names
// no block length, so the bundle takes the same default, and ffmpeg is told 512 (n=512)
// too: the modules then see the same block size and the same block boundaries in all
// three hosts, whatever stretches each host's run() calls cut.
struct Played {
    const char* plugin;
    const char* module;
    const char* uri;
    int channels;
    std::vector<std::pair<std::string, std::string>> settings;  // symbol (pin name), value
    std::vector<std::string> pins;
};

const std::vector<Played>& table() {
    static const std::vector<Played> rows{
        {"matrixdec", "0", "urn:px:matrixdec:ZK_Mid_SideToStereo-A", 2, {}, {}},
        {"matrixenc", "0", "urn:px:matrixenc:ZK_StereoToMid_Side-A", 2, {}, {}},
        {"utilkit",
         "zk_4Shaping",
         "urn:px:utilkit:zk_4Shaping",
         1,
         {{"x2", "-20"}, {"y3", "-6"}, {"x4", "-5"}, {"y1", "-40"}},
         {"X2", "Y3", "X4", "Y1"}},
        {"example", "0", "urn:px:example:ex_Gain", 1, {{"gain", "0.25"}}, {"Gain"}},
    };
    return rows;
}

// The URIs an LV2 host is offered, read from the registries as they are now: every row
// whose audio side has an audio or value (not text) pin, named by its id with characters
// outside [A-Za-z0-9_-] as '_'. Modules whose pins all live between panel and host are
// left out. A new module joins this list by its registry row alone.
std::vector<std::string> exportedUris() {
    std::vector<std::string> uris;
    for (const char* bundle : kBundles) {
        for (const pxhost::ModuleInfo& module : pxtest::plugin(bundle).modules()) {
            pxhost::AudioInstance audio(pxtest::plugin(bundle), module.index);
            if (!audio.valid()) {
                continue;
            }
            const std::vector<PXPinProperties> pins = audio.describe();
            const bool port = std::ranges::any_of(pins, [](const PXPinProperties& pin) {
                return px_has_audio_side_pin(pin.flags) && pin.datatype != DT_TEXT;
            });
            if (!port) {
                continue;
            }
            std::string slug = module.id;
            std::ranges::replace_if(
                slug,
                [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_' && c != '-';
                },
                '_');
            uris.push_back("urn:px:" + std::string(bundle) + ":" + slug);
        }
    }
    std::ranges::sort(uris);
    return uris;
}

std::string bundlePath(const std::string& plugin) {
    return (std::filesystem::path(pxtest::pluginPath(plugin)).parent_path() / (plugin + ".lv2"))
        .string();
}

// The bundles in a folder of their own, the LV2_PATH of every host the tests start.
std::string lv2Folder(const ScratchFolder& folder) {
    const std::filesystem::path path = folder.path() / "lv2";
    std::filesystem::create_directory(path);
    for (const char* bundle : kBundles) {
        std::filesystem::create_directory_symlink(bundlePath(bundle),
                                                  path / (std::string(bundle) + ".lv2"));
    }
    return "export LV2_PATH=" + path.string() + "\n";
}

bool toolsInstalled(const ScratchFolder& folder, const std::string& tools) {
    return runShell("for t in " + tools + "; do command -v $t || exit 1; done", folder).status == 0;
}

// Sample for sample, every channel.
void expectSameSamples(const std::string& a, const std::string& b) {
    const pxtest::Signal x = pxtest::readWav(a);
    const pxtest::Signal y = pxtest::readWav(b);
    ASSERT_EQ(x.channels.size(), y.channels.size()) << a << " vs " << b;
    for (size_t c = 0; c < x.channels.size(); ++c) {
        ASSERT_EQ(x.channels[c].size(), y.channels[c].size()) << a << " vs " << b;
        EXPECT_GT(x.channels[c].size(), 0u);
        size_t differ = 0;
        for (size_t f = 0; f < x.channels[c].size(); ++f) {
            differ += std::memcmp(&x.channels[c][f], &y.channels[c][f], sizeof(float)) != 0;
        }
        EXPECT_EQ(differ, 0u) << a << " vs " << b << ", channel " << c;
    }
}

TEST(Lv2Hosts, ValidatorFindsNoErrorAndHostsSeeEveryModule) {
    ScratchFolder folder;
    if (!toolsInstalled(folder, "sord_validate lv2ls lv2info")) {
        GTEST_SKIP() << "sordi or lilv-utils is not installed";
    }
    for (const char* bundle : kBundles) {
        const auto ran = runShell(
            "sord_validate $(find /usr/lib/lv2 -name '*.ttl') " + bundlePath(bundle) + "/*.ttl",
            folder);
        EXPECT_EQ(ran.status, 0) << bundle << "\n" << ran.out << ran.err;
        EXPECT_NE((ran.out + ran.err).find("Found 0 errors"), std::string::npos)
            << bundle << "\n"
            << ran.out << ran.err;
    }
    const std::string env = lv2Folder(folder);
    const auto listed = runShell(env + "lv2ls", folder);
    std::string expected;
    for (const std::string& uri : exportedUris()) {
        expected += uri + "\n";
    }
    EXPECT_EQ(listed.out, expected) << listed.err;
    const auto info = runShell(env + "lv2info urn:px:utilkit:zk_4Shaping", folder);
    for (const char* line : {"Name:              zk_4Shaping", "Symbol:      input",
                             "Symbol:      y5", "Name:        X1\n\t\tDefault:     -60.000000"}) {
        EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
    }
}

TEST(Lv2Hosts, Lv2applyAndFfmpegPlayAsPxhostRenders) {
    ScratchFolder folder;
    if (kSanitized || !toolsInstalled(folder, "lv2apply ffmpeg")) {
        GTEST_SKIP() << "lilv-utils or ffmpeg is not installed, or a sanitizer build";
    }
    const std::string env = lv2Folder(folder);
    for (const Played& row : table()) {
        SCOPED_TRACE(row.uri);
        std::string px_settings;
        std::string lv2_settings;
        std::string ff_settings;
        for (size_t i = 0; i < row.settings.size(); ++i) {
            const auto& [symbol, value] = row.settings[i];
            px_settings += " --set " + row.pins[i] + "=" + value;
            lv2_settings += " -c " + symbol + " " + value;
            ff_settings += (ff_settings.empty() ? ":c=" : "|") + symbol + "=" + value;
        }
        // The filter graph's own escaping of the URI's colons, inside single quotes.
        std::string ff_uri = row.uri;
        for (size_t at = ff_uri.find(':'); at != std::string::npos; at = ff_uri.find(':', at + 3)) {
            ff_uri.replace(at, 1, "\\\\:");
        }
        const auto ran = runShell(
            env + "\"$PXHOST\" tone in.wav --seconds 0.5 --channels " +
                std::to_string(row.channels) + " >/dev/null\n" + "\"$PXHOST\" -q render " +
                pxtest::pluginPath(row.plugin) + " " + row.module + " in.wav px.wav" + px_settings +
                " && lv2apply -i in.wav -o lv2.wav" + lv2_settings + " " + row.uri +
                " && ffmpeg -nostdin -hide_banner -loglevel error -y -i in.wav -af 'lv2=p=" +
                ff_uri + ":n=512" + ff_settings + "' -c:a pcm_f32le ff.wav",
            folder);
        ASSERT_EQ(ran.status, 0) << ran.out << ran.err;
        expectSameSamples(folder / "px.wav", folder / "lv2.wav");
        expectSameSamples(folder / "lv2.wav", folder / "ff.wav");
    }
}

// The root mean square of every sample of a sound file.
double rms(const std::string& path) {
    const pxtest::Signal signal = pxtest::readWav(path);
    double sum = 0.0;
    size_t count = 0;
    for (const auto& channel : signal.channels) {
        for (const float s : channel) {
            sum += double{s} * s;
            ++count;
        }
    }
    return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

// pxhost plays the encoder into jalv's decoder; the decoder's outputs, recorded, have the
// level of the encoder and the decoder rendered offline one after the other.
TEST(Lv2Hosts, JalvPlaysTheDecoderAtTheOfflineLevel) {
    ScratchFolder folder;
    if (kSanitized || !toolsInstalled(folder, "jalv jackd jack_rec jack_connect") ||
        runShell("\"$PXHOST\" play --help", folder).status != 0) {
        GTEST_SKIP() << "jalv, JACK or pxhost play is not here, or a sanitizer build";
    }
    const std::string server = "px-lv2-test-" + std::to_string(getpid());
    const std::string script =
        lv2Folder(folder) + "export JACK_DEFAULT_SERVER=" + server +
        "\n"
        "\"$PXHOST\" tone in.wav --seconds 3 --rate 48000 --channels 2 >/dev/null\n"
        "\"$PXHOST\" -q render " +
        pxtest::pluginPath("matrixenc") + " 0 in.wav ms.wav && \"$PXHOST\" -q render " +
        pxtest::pluginPath("matrixdec") +
        " 0 ms.wav offline.wav\n"
        "timeout 60 jackd --no-realtime -n " +
        server +
        " -d dummy -r 48000 -p 256 >jackd.txt 2>&1 & jackd=$!\n"
        "trap 'kill $jackd 2>/dev/null' EXIT\n"
        "for i in $(seq 100); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done\n"
        "sleep 30 | timeout 30 jalv -x -n dec urn:px:matrixdec:ZK_Mid_SideToStereo-A "
        "> jalv.txt 2>&1 & jalv=$!\n"
        "for i in $(seq 100); do jack_lsp | grep -q dec:right && break; sleep 0.05; done\n"
        "timeout 30 \"$PXHOST\" play " +
        pxtest::pluginPath("matrixenc") +
        " 0 in.wav >/dev/null 2>&1 & play=$!\n"
        "for i in $(seq 100); do jack_lsp | grep -q pxhost:Side && break; sleep 0.05; done\n"
        "jack_connect pxhost:Mid dec:mid && jack_connect pxhost:Side dec:side\n"
        "jack_lsp | grep dec: > ports.txt\n"
        "timeout 20 jack_rec -f recorded.wav -d 1 dec:left dec:right >/dev/null 2>&1\n"
        "wait $play; kill $jalv 2>/dev/null\n";
    const auto ran = runShell(script, folder);
    EXPECT_EQ(pxtest::readFile(folder / "ports.txt"), "dec:mid\ndec:side\ndec:left\ndec:right\n")
        << ran.err << pxtest::readFile(folder / "jalv.txt")
        << pxtest::readFile(folder / "jackd.txt");
    const double recorded = rms(folder / "recorded.wav");
    const double offline = rms(folder / "offline.wav");
    EXPECT_GT(offline, 0.01);
    EXPECT_NEAR(recorded / offline, 1.0, 0.05) << recorded << " vs " << offline;
}

}  // namespace
