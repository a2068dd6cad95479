/*
 * Turns float samples into 16-bit ones, either at once in FromSamples or when LoadData() runs the
 * generator. LoadData() tests the flag without the lock, then again under it, and sets it last
 * with a release store, so a thread that sees loaded() true also sees the finished data_.
 * UnloadData() drops the samples so they can be made again.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

namespace brim {

namespace {
int16_t ToPcm(float s) {
  // clamp lets NaN through and lround has no defined result for it, so such samples become
  // silence.
  if (!std::isfinite(s)) return 0;
  return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
}
}  // namespace

AudioClip::AudioClip(std::string name, int channels, float lengthSeconds, Generator gen)
    : name_(std::move(name)),
      channels_(channels == 2 ? 2 : 1),
      frames_(std::max(0, static_cast<int>(std::lround(std::max(0.0f, lengthSeconds) * kFrequency)))),
      gen_(std::move(gen)) {}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, const std::vector<float>& samples) {
  channels = channels == 2 ? 2 : 1;
  auto clip = std::make_shared<AudioClip>(std::move(name), channels, 0.0f, nullptr);
  // The division drops an incomplete last frame: 5 stereo samples make 2 frames.
  clip->frames_ = static_cast<int>(samples.size() / channels);
  clip->data_.resize(static_cast<size_t>(clip->frames_) * channels);
  for (size_t i = 0; i < clip->data_.size(); ++i) clip->data_[i] = ToPcm(samples[i]);
  clip->loaded_ = true;
  clip->loadCount_ = 1;
  clip->fixed_ = true;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, float lengthSeconds, int channels) {
  auto clip = std::make_shared<AudioClip>(std::move(name), channels, lengthSeconds, nullptr);
  clip->LoadData();
  return clip;
}

bool AudioClip::LoadData() {
  if (loaded()) return true;
  std::lock_guard lock(making_);
  // A caller that waited for the lock finds the samples made and leaves; the mutex already orders
  // the reads.
  if (loaded_.load(std::memory_order_relaxed)) return true;
  std::vector<float> buf(static_cast<size_t>(frames_) * channels_, 0.0f);
  if (gen_) gen_(buf, channels_, frames_);
  data_.resize(buf.size());
  for (size_t i = 0; i < buf.size(); ++i) data_[i] = ToPcm(buf[i]);
  ++loadCount_;
  loaded_.store(true, std::memory_order_release);
  return true;
}

void AudioClip::UnloadData() {
  // Samples handed in cannot be made again.
  if (fixed_) return;
  std::lock_guard lock(making_);
  data_.clear();
  data_.shrink_to_fit();
  loaded_ = false;
}

float AudioClip::Sample(int frame, int channel) const {
  if (!loaded_ || frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
  return data_[static_cast<size_t>(frame) * channels_ + channel] / 32767.0f;
}

}  // namespace brim
