// What the checks share: the module's pins, random settings and signals, and findings.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "audio_instance.h"
#include "plugins/pin_info.h"
#include "validate/check.h"

namespace pxcli::validate {

// Largest block size the checks use.
inline constexpr int32_t kLargestBlock = 4096;

std::vector<PinInfo> modulePins(const Context& context);
bool hasGuiSide(const Context& context);

// Sample rates from 8 kHz to 768 kHz: common ones and fractional ones at random.
float randomSampleRate(std::mt19937_64& random);
// Block sizes: 1, primes, powers of two, and any size up to kLargestBlock.
int32_t randomBlockSize(std::mt19937_64& random);
int32_t randomInt(std::mt19937_64& random, int32_t least, int32_t most);
bool randomChance(std::mt19937_64& random, double probability);
// Uniform noise in [-1, 1].
void fillNoise(float* samples, int32_t count, std::mt19937_64& random);
// A sound value for a value pin: an enum choice, a bool, an int 0 to 100, a float 0 to 1.
int32_t randomValueBits(const PinInfo& pin, std::mt19937_64& random);

// Value inputs on the audio side (not GUI-only, not audio streams).
std::vector<PinInfo> valueInputs(const std::vector<PinInfo>& pins);

// The host's findings, each a failure naming the situation.
void failFindings(const pxhost::AudioInstance& audio, const std::string& situation, Result& result);
// "44100 Hz, blocks of 64".
std::string settingText(const pxhost::AudioConfig& config);

// The audio-side pins of `direction` that carry sample buffers, by position.
std::vector<int32_t> audioPins(const pxhost::AudioInstance& audio, int32_t direction);

}  // namespace pxcli::validate
