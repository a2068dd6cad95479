/*
 * Hands out voice ids from one atomic counter, starting at 1.
 */
#include "platform/audio/AudioBackend.h"

#include <atomic>

namespace brim {

VoiceId AudioBackend::NextVoiceId() {
  static std::atomic<VoiceId> next{1};
  return next++;
}

}  // namespace brim
