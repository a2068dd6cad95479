#pragma once
// Hands out a mixer's channels by priority. A free channel is taken first; when none is
// free, the least important voice sounding (highest priority number, the oldest of equals)
// gives way to a strictly more important newcomer; otherwise the newcomer is not played.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace brim {

class VoicePool {
 public:
  explicit VoicePool(int channels);

  // `busy(ch)`: whether the device still sounds channel ch (a voice that ran out frees its
  // channel without telling the pool). Returns the channel for `voice`, or -1. `evicted`
  // receives the voice that gave way, if any.
  int Acquire(VoiceId voice, int priority, const std::function<bool(int)>& busy, VoiceId* evicted = nullptr);
  void Release(int channel);
  void ReleaseAll();
  // The channel `voice` holds, or -1.
  int ChannelOf(VoiceId voice) const;
  VoiceId VoiceOn(int channel) const;
  int size() const { return static_cast<int>(slots_.size()); }

 private:
  struct Slot {
    VoiceId voice = 0;
    int priority = 0;
    uint64_t order = 0;
  };
  std::vector<Slot> slots_;
  uint64_t order_ = 0;
};

}  // namespace brim
