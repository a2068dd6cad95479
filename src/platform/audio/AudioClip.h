#pragma once
// A sound: mono or stereo 16-bit samples at 44100 Hz under a name. A clip may carry a
// generator instead of samples; its length is known at once and the samples are made when
// the data is loaded (explicitly, so the game can preload, or by a backend on first play).
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace brim {

class AudioClip {
 public:
  static constexpr int kFrequency = 44100;
  // Fills `out` (frames × channels floats, interleaved, zeroed) with samples in -1..1.
  using Generator = std::function<void(std::vector<float>& out, int channels, int frames)>;

  // A clip whose samples are synthesised by `gen` on LoadData().
  AudioClip(std::string name, int channels, float lengthSeconds, Generator gen);
  // A clip from ready samples (interleaved, -1..1); loaded at once.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, const std::vector<float>& samples);
  // A loaded clip of silence (tests).
  static std::shared_ptr<AudioClip> Silence(std::string name, float lengthSeconds, int channels = 1);

  const std::string& name() const { return name_; }
  int channels() const { return channels_; }
  int frequency() const { return kFrequency; }
  int frames() const { return frames_; }
  float length() const { return static_cast<float>(frames_) / kFrequency; }

  bool loaded() const { return loaded_.load(std::memory_order_acquire); }
  // Makes the samples now (no-op when loaded). Returns loaded(). Safe beside a worker that
  // is making the same clip: the second caller waits for the first one's samples.
  bool LoadData();
  // Drops synthesised samples; a later LoadData() makes them again. Clips made from
  // samples keep theirs.
  // Not while a sound device may play it: the SDL mixer plays a stereo clip from its samples.
  void UnloadData();
  int loadCount() const { return loadCount_; }

  // Interleaved samples; empty until loaded.
  const std::vector<int16_t>& data() const { return data_; }
  float Sample(int frame, int channel) const;

 private:
  std::string name_;
  int channels_ = 1;
  int frames_ = 0;
  Generator gen_;
  std::vector<int16_t> data_;
  std::mutex making_;
  std::atomic<bool> loaded_{false};
  bool fixed_ = false;  // made from samples, not from a generator
  int loadCount_ = 0;
};

}  // namespace brim
