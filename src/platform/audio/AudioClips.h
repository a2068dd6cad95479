#pragma once
// The clip library: clips by name. The game's own sounds are synthesised here (the game
// ships no audio files); each is defined at start-up with its length and made when loaded.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace brim {

class AudioClips {
 public:
  static constexpr const char* kButtonClick = "ButtonClick";
  static constexpr const char* kCountdownBeep = "CountdownBeep";  // 3, 2, 1 and a higher GO, 1 s apart
  static constexpr const char* kTypingTick = "TypingTick";        // one key; loops into typing
  static constexpr const char* kMusic = "Music";                  // seamless 15 s loop, stereo
  static constexpr const char* kEngineTone = "EngineTone";        // seamless loop; pitch follows speed
  static constexpr const char* kWinSting = "WinSting";
  static constexpr const char* kLoseSting = "LoseSting";

  AudioClips() = default;
  AudioClips(AudioClips&&) = default;
  AudioClips& operator=(AudioClips&&) = delete;
  ~AudioClips();
  // A library holding the game's sounds.
  static AudioClips WithGameSounds();

  void AddGameSounds();
  // Adds a clip, replacing one of the same name.
  void Add(std::shared_ptr<AudioClip> clip);
  std::shared_ptr<AudioClip> Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  std::vector<std::string> Names() const;
  size_t size() const { return clips_.size(); }
  // Makes the samples of every clip now.
  void LoadAll();
  // Makes the samples of every clip on a worker thread, so start-up does not wait for the
  // synthesis; a clip played before the worker reaches it is made on the spot, and one it is
  // making is waited for. Once per library; later calls do nothing.
  void LoadAllInBackground();
  // Waits for the worker, if one runs.
  void WaitForBackgroundLoad();

 private:
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
  std::thread worker_;
  bool backgroundStarted_ = false;  // the browser build's stand-in for the worker
};

}  // namespace brim
