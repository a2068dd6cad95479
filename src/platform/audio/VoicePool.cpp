/*
 * Tracks which voice holds each mixer channel, with voice 0 marking a free slot. Nothing tells the
 * pool that a sound has ended, so Acquire asks busy() and reuses such slots as it meets them.
 */
#include "platform/audio/VoicePool.h"

#include <algorithm>

namespace brim {

VoicePool::VoicePool(int channels) : slots_(static_cast<size_t>(std::max(1, channels))) {}

int VoicePool::Acquire(VoiceId voice, int priority, const std::function<bool(int)>& busy, VoiceId* evicted) {
  if (evicted) *evicted = 0;
  int victim = -1;
  for (int ch = 0; ch < size(); ++ch) {
    Slot& s = slots_[ch];
    if (s.voice == 0 || !busy(ch)) {
      victim = ch;
      s.voice = 0;
      break;
    }
    // Tracks the best slot to evict: with priority/order 128/5, 200/9 and 200/3, the third wins,
    // being least important and oldest.
    if (victim < 0 || s.priority > slots_[victim].priority ||
        (s.priority == slots_[victim].priority && s.order < slots_[victim].order))
      victim = ch;
  }
  if (victim < 0) return -1;
  Slot& s = slots_[victim];
  if (s.voice != 0) {
    // Lower numbers matter more, so an equal priority, 128 against 128, refuses the newcomer.
    if (s.priority <= priority) return -1;
    if (evicted) *evicted = s.voice;
  }
  s.voice = voice;
  s.priority = priority;
  s.order = ++order_;
  return victim;
}

void VoicePool::Release(int channel) {
  if (channel >= 0 && channel < size()) slots_[channel] = {};
}

void VoicePool::ReleaseAll() {
  for (auto& s : slots_) s = {};
}

int VoicePool::ChannelOf(VoiceId voice) const {
  if (voice == 0) return -1;
  for (int ch = 0; ch < size(); ++ch)
    if (slots_[ch].voice == voice) return ch;
  return -1;
}

VoiceId VoicePool::VoiceOn(int channel) const {
  return channel >= 0 && channel < size() ? slots_[channel].voice : 0;
}

}  // namespace brim
