// The reference host without a module: when makeModule answers null (a registry index past
// the last row), or after the module closed, every request answers 0 and opening, running
// and closing do nothing, so a test of such an instance fails instead of crashing.
#include <gtest/gtest.h>

#include "audio_instance.h"
#include "loaded_plugin.h"

namespace {

constexpr int32_t kPastTheRegistry = 1000;
constexpr int32_t kFrames = 256;

void expectInert(pxhost::AudioInstance& audio) {
    EXPECT_FALSE(audio.valid());
    PXPinProperties properties{};
    EXPECT_EQ(audio.request(MOD_GET_PIN_PROPERTIES, 0, 0, &properties), 0);
    EXPECT_EQ(properties.name, nullptr);
    EXPECT_TRUE(audio.describe().empty());
    audio.open();
    audio.run(kFrames);
    EXPECT_EQ(audio.pinCount(), 0);
    EXPECT_EQ(audio.close(), 0);
}

TEST(NoModule, MakeModuleAnsweredNull) {
    pxhost::AudioInstance audio(pxtest::fixture("probe"), kPastTheRegistry);
    expectInert(audio);
}

TEST(NoModule, AfterClose) {
    pxhost::AudioInstance audio(pxtest::fixture("probe"), 0);
    ASSERT_TRUE(audio.valid());
    audio.close();
    expectInert(audio);
}

}  // namespace
