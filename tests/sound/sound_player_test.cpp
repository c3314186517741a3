// Playing through SDL's dummy audio driver: no sound card needed, and the
// queue drains at the sound's own rate.
#include "platform/sound/sound_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace kq {
namespace {

// gtest builds a new fixture for each test and runs SetUp before the body, so the variable is in
// place before a SoundPlayer exists. SDL picks its driver when audio is initialised; setting it
// later would leave the real device in use.
class SoundPlayerTest : public ::testing::Test {
protected:
    // The final 1 overwrites a driver already named in the environment.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SoundPlayerTest, PlaysToTheEndAndStopsWhenAsked) {
    std::vector<std::uint8_t> samples(2 * 22050 / 10, 0);  // 0.1 s of 16-bit mono
    SoundPlayer player;
    ASSERT_TRUE(player.Play({1, 22050, 16, samples}));
    EXPECT_STREQ(player.DriverName(), "dummy");
    EXPECT_TRUE(player.Playing());
    // The deadline turns a queue that does not drain into a failed check instead of an endless
    // loop.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (player.Playing() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(player.Playing()) << "0.1 s of sound still queued after 10 s";

    // Long enough to be still queued when Stop is called, so silence afterwards comes from Stop
    // and not from draining.
    std::vector<std::uint8_t> long_(2 * 2 * 22050 * 5, 0x40);  // 5 s of 16-bit stereo
    ASSERT_TRUE(player.Play({2, 22050, 16, long_}));
    EXPECT_TRUE(player.Playing());
    player.Stop();
    EXPECT_FALSE(player.Playing());
}

TEST_F(SoundPlayerTest, EveryDepthPlaysAndAFormatItCannotTakeIsRefused) {
    SoundPlayer player;
    // 2400 bytes divide evenly into samples of 1, 2, 3 and 4 bytes, so no depth ends in a partial
    // frame.
    const std::vector<std::uint8_t> bytes(24 * 100, 0x80);
    for (std::uint16_t bits : {8, 16, 24, 32}) EXPECT_TRUE(player.Play({1, 11025, bits, bytes})) << bits;
    auto refused = player.Play({1, 11025, 12, bytes});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().detail.find("12-bit"), std::string::npos);
    EXPECT_FALSE(player.Play({0, 11025, 16, bytes}));
}

}  // namespace
}  // namespace kq
