#pragma once
// The player's bests per race, kept in the profile under keys of their own: the best time
// ("BestTime<chapter>_<race>", seconds), the best drift score ("BestDrift<chapter>_<race>")
// and, for time trials, the ghost of the best run ("Ghost<chapter>_<race>": poses five times
// a second, packed and base64-encoded; a minute is about 3 kB).
#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace brim {

class Prefs;

struct PersonalBest {
  static std::string TimeKey(int chapter, int race);
  static std::string ScoreKey(int chapter, int race);
  static std::string GhostKey(int chapter, int race);
  // The stored best time in seconds, or < 0 when there is none (or it is unreadable).
  static float BestTime(const Prefs& prefs, int chapter, int race);
  static int BestScore(const Prefs& prefs, int chapter, int race);
  // Keeps `seconds` when it beats the stored best; true when it did (a new best).
  static bool RecordTime(Prefs& prefs, int chapter, int race, float seconds);
  static bool RecordScore(Prefs& prefs, int chapter, int race, int score);
  // "61.23 s" and "+0.87 s" / "-1.10 s".
  static std::string Seconds(float s);
  static std::string Gap(float seconds, float best);

  // A recorded run: one pose per sample step.
  struct Pose {
    glm::vec3 position{0.0f};
    float yaw = 0.0f;  // degrees
  };
  static constexpr float kSampleStep = 0.2f;  // seconds
  static std::string EncodeGhost(const std::vector<Pose>& poses);
  // nullopt for text that is not a ghost (damaged or foreign).
  static std::optional<std::vector<Pose>> DecodeGhost(const std::string& text);
  // The pose at `t` seconds, between the two samples around it (the last after the end).
  static Pose PoseAt(const std::vector<Pose>& poses, float t);
};

// In a time trial: records the player's run while racing and, when the profile has a ghost
// of this trial, drives a translucent copy of the car along it from the release on.
class GhostCar : public Component {
  BRIM_COMPONENT(GhostCar)
 public:
  float alpha = 0.35f;

  void Update() override;
  // Starts recording (and replaying the stored ghost) at the release.
  void Begin(GameObject* playerCar, const std::string& storedGhost);
  // The run so far, encoded.
  std::string Recording() const { return PersonalBest::EncodeGhost(recorded_); }
  void Stop() { running_ = false; }
  GameObject* ghost() const { return ghost_.get(); }
  size_t replayPoses() const { return replay_.size(); }

 private:
  void MakeGhostBody(GameObject* playerCar);
  Ref<GameObject> player_;
  Ref<GameObject> ghost_;
  std::vector<PersonalBest::Pose> recorded_, replay_;
  float t_ = 0.0f, nextSample_ = 0.0f;
  bool running_ = false;
};

}  // namespace brim
