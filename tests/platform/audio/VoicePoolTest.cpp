// Channel allocation by priority.
#include "platform/audio/VoicePool.h"

#include <gtest/gtest.h>

#include <set>

namespace brim {
namespace {

TEST(VoicePoolTest, NewcomersTakeFreeChannelsThenTheLeastImportantVoice) {
  struct Case {
    const char* what;
    std::vector<int> playing;  // priorities of the voices holding the two channels, in start order
    int newcomer;
    int expectChannel;          // -1: not played
  };
  const Case cases[] = {
      {"free channel", {50}, 200, 1},
      {"more important takes the least important", {10, 200}, 100, 1},
      {"least important is found in any channel", {200, 10}, 100, 0},
      {"equal priority does not steal", {100, 100}, 100, -1},
      {"less important is not played", {10, 20}, 30, -1},
      {"of equals the oldest gives way", {200, 200}, 0, 0},
      {"highest priority wins everywhere", {256, 256}, 0, 0},
  };
  for (const Case& c : cases) {
    VoicePool pool(2);
    // Every channel held by a voice counts as sounding, so only a channel not yet given out is
    // free.
    auto busy = [](int) { return true; };
    // Ids run from 1 in start order and channels fill from 0, so the voice on channel n has id n +
    // 1. The checks below rely on this.
    VoiceId id = 1;
    for (int p : c.playing) ASSERT_GE(pool.Acquire(id++, p, busy), 0) << c.what;
    VoiceId evicted = 0;
    int ch = pool.Acquire(99, c.newcomer, busy, &evicted);
    EXPECT_EQ(ch, c.expectChannel) << c.what;
    // Someone is evicted only when both channels were taken. With priorities 10 and 200 and a
    // newcomer at 100, channel 1 is taken and voice 2 is reported as evicted.
    if (ch >= 0 && static_cast<size_t>(ch) < c.playing.size() && c.playing.size() == 2) {
      EXPECT_EQ(evicted, static_cast<VoiceId>(ch + 1)) << c.what;
      EXPECT_EQ(pool.ChannelOf(static_cast<VoiceId>(ch + 1)), -1) << c.what;
    }
    if (ch >= 0) {
      EXPECT_EQ(pool.ChannelOf(99), ch) << c.what;
    }
  }
}

TEST(VoicePoolTest, ChannelsThatFallSilentAreFree) {
  VoicePool pool(2);
  std::set<int> sounding;
  auto busy = [&](int ch) { return sounding.count(ch) > 0; };
  int a = pool.Acquire(1, 0, busy);
  // Marked as sounding before the next Acquire, or the pool would see this channel as silent and
  // could give it out again.
  sounding.insert(a);
  int b = pool.Acquire(2, 0, busy);
  sounding.insert(b);
  EXPECT_EQ(pool.Acquire(3, 0, busy), -1);
  sounding.erase(a);  // voice 1 ran out on the device
  // Starts as a value that is no voice here, to show that Acquire writes 0 when nobody had to give
  // way.
  VoiceId evicted = 7;
  EXPECT_EQ(pool.Acquire(3, 255, busy, &evicted), a);
  EXPECT_EQ(evicted, 0u);
  pool.Release(b);
  EXPECT_EQ(pool.ChannelOf(2), -1);
  EXPECT_EQ(pool.VoiceOn(a), 3u);
}

}  // namespace
}  // namespace brim
