/*
 * Stores the best time and drift score of a race under keys built from chapter and race, and packs
 * a driven run into text that fits the same preferences. A run is a list of poses at fixed time
 * steps; encoding writes them as small offsets from the first pose, and decoding checks the text's
 * form before rebuilding them. The ghost component ties the two ends together: starting it decodes
 * the stored run, and each running frame samples the player's car and moves the copy to the
 * interpolated pose. Stopping it keeps the samples, so the new run can still be encoded after the
 * finish.
 */
#include "race/PersonalBest.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/SceneView.h"

namespace brim {

namespace {

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// DecodeGhost turns away text without this prefix, so a change to the packed layout needs a new
// tag or old ghosts would be misread.
constexpr char kGhostTag[] = "G1:";  // format and version of the stored ghost
constexpr float kPosStep = 0.05f;    // metres per unit of a packed coordinate

// Three bytes become four characters of 6 bits each, with '=' filling a short last group. The
// single byte 0xFF gives v = 0xFF0000, indexes 63 and 48, and so "/w==".
std::string Base64(const std::vector<uint8_t>& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<uint32_t>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= in[i + 2];
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kB64[v & 63] : '=';
  }
  return out;
}

std::optional<std::vector<uint8_t>> Unbase64(const std::string& in) {
  if (in.size() % 4 != 0) return std::nullopt;
  std::vector<uint8_t> out;
  auto val = [](char c) -> int {
    // The search stops at 64 characters so that the array's closing zero byte is not taken for a
    // 65th digit.
    const char* p = std::find(kB64, kB64 + 64, c);
    return p == kB64 + 64 ? -1 : static_cast<int>(p - kB64);
  };
  for (size_t i = 0; i < in.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      // Padding is accepted in the last two places of a group; a digit after a '=' fails through
      // the pad > 0 test below.
      if (in[i + k] == '=' && k >= 2) {
        v[k] = 0;
        ++pad;
      } else if ((v[k] = val(in[i + k])) < 0 || pad > 0) {
        return std::nullopt;
      }
    }
    const uint32_t w = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<uint8_t>(w >> 16));
    if (pad < 2) out.push_back(static_cast<uint8_t>(w >> 8));
    if (pad < 1) out.push_back(static_cast<uint8_t>(w));
  }
  return out;
}

// High byte first, as Get16 expects. The clamp pins an offset beyond the 16-bit range to its end
// instead of letting it wrap: at 0.05 m a unit that is about 1638 m from the first pose.
void Put16(std::vector<uint8_t>& b, int v) {
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
  b.push_back(static_cast<uint8_t>(u >> 8));
  b.push_back(static_cast<uint8_t>(u));
}

int Get16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>((b[at] << 8) | b[at + 1]));
}

// The underscore keeps the numbers apart: chapter 1, race 12 gives "1_12" and chapter 11, race 2
// gives "11_2". Stored bests are found by these exact strings, so changing them orphans existing
// records.
std::string BestKey(const char* what, int chapter, int race) { return fmt::format("{}{}_{}", what, chapter, race); }

}  // namespace

std::string PersonalBest::TimeKey(int chapter, int race) { return BestKey("BestTime", chapter, race); }
std::string PersonalBest::ScoreKey(int chapter, int race) { return BestKey("BestDrift", chapter, race); }
std::string PersonalBest::GhostKey(int chapter, int race) { return BestKey("Ghost", chapter, race); }

float PersonalBest::BestTime(const Prefs& prefs, int chapter, int race) {
  const float t = prefs.GetFloat(TimeKey(chapter, race), -1.0f);
  // A stored NaN, infinity or non-positive time reads as no record, so it cannot block a real time
  // from being kept.
  return std::isfinite(t) && t > 0.0f ? t : -1.0f;
}

int PersonalBest::BestScore(const Prefs& prefs, int chapter, int race) {
  return std::max(prefs.GetInt(ScoreKey(chapter, race), 0), 0);
}

bool PersonalBest::RecordTime(Prefs& prefs, int chapter, int race, float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f) return false;
  const float best = BestTime(prefs, chapter, race);
  // An equal time is not a new best, so the earlier ghost stays too. With no record, best is -1
  // and the comparison is skipped.
  if (best > 0.0f && seconds >= best) return false;
  prefs.SetFloat(TimeKey(chapter, race), seconds);
  return true;
}

bool PersonalBest::RecordScore(Prefs& prefs, int chapter, int race, int score) {
  if (score <= 0 || score <= BestScore(prefs, chapter, race)) return false;
  prefs.SetInt(ScoreKey(chapter, race), score);
  return true;
}

std::string PersonalBest::Seconds(float s) { return fmt::format("{:.2f} s", s); }

std::string PersonalBest::Gap(float seconds, float best) {
  const float d = seconds - best;
  // The sign is chosen here and the size printed without it, so an equal time reads "+0.00 s".
  return fmt::format("{}{:.2f} s", d < 0.0f ? "-" : "+", std::fabs(d));
}

std::string PersonalBest::EncodeGhost(const std::vector<Pose>& poses) {
  // Each pose: x, y, z in 5 cm steps and the yaw in 1/100 degree, 16 bits each, as a change
  // from the first pose so long tracks keep their resolution.
  std::vector<uint8_t> b;
  if (poses.empty()) return "";
  // The first pose's position goes in front as three 32-bit step counts, 12 bytes in all; each
  // pose then takes 8 bytes, the first one with a zero offset.
  const glm::vec3 o = poses.front().position;
  for (float c : {o.x, o.y, o.z}) {
    const auto v = static_cast<int32_t>(std::lround(c / kPosStep));
    const auto u = static_cast<uint32_t>(v);  // the whole 32 bits, high half first
    for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(u >> shift));
  }
  for (const Pose& p : poses) {
    const glm::vec3 d = p.position - o;
    Put16(b, static_cast<int>(std::lround(d.x / kPosStep)));
    Put16(b, static_cast<int>(std::lround(d.y / kPosStep)));
    Put16(b, static_cast<int>(std::lround(d.z / kPosStep)));
    // fmod leaves the angle between -360 and 360, so one turn either way brings it within 180
    // degrees, and the hundredths fit 16 bits: 270 becomes -90 and is stored as -9000.
    float yaw = std::fmod(p.yaw, 360.0f);
    if (yaw > 180.0f) yaw -= 360.0f;
    if (yaw < -180.0f) yaw += 360.0f;
    Put16(b, static_cast<int>(std::lround(yaw * 100.0f)));
  }
  return kGhostTag + Base64(b);
}

std::optional<std::vector<PersonalBest::Pose>> PersonalBest::DecodeGhost(const std::string& text) {
  if (text.rfind(kGhostTag, 0) != 0) return std::nullopt;
  auto bytes = Unbase64(text.substr(sizeof(kGhostTag) - 1));
  // The 12-byte origin must be followed by whole 8-byte poses. An origin alone passes and yields
  // an empty list, which callers must allow for.
  if (!bytes || bytes->size() < 12 || (bytes->size() - 12) % 8 != 0) return std::nullopt;
  const std::vector<uint8_t>& b = *bytes;
  glm::vec3 o;
  for (int k = 0; k < 3; ++k) {
    // The low half goes through uint16_t because Get16 extends the sign: a low half of 0x8000
    // would otherwise arrive as 0xFFFF8000 and overwrite the high half with ones.
    const int32_t v = static_cast<int32_t>((static_cast<uint32_t>(Get16(b, k * 4)) << 16) |
                                           static_cast<uint16_t>(Get16(b, k * 4 + 2)));
    o[k] = static_cast<float>(v) * kPosStep;
  }
  std::vector<Pose> poses;
  for (size_t at = 12; at + 8 <= b.size(); at += 8) {
    Pose p;
    p.position = o + glm::vec3(Get16(b, at), Get16(b, at + 2), Get16(b, at + 4)) * kPosStep;
    p.yaw = static_cast<float>(Get16(b, at + 6)) / 100.0f;
    poses.push_back(p);
  }
  return poses;
}

PersonalBest::Pose PersonalBest::PoseAt(const std::vector<Pose>& poses, float t) {
  if (poses.empty()) return {};
  // At t = 0.5 s, f is 2.5: the pose lies halfway between samples 2 and 3. Negative times count as
  // 0, since a negative float must not be cast to size_t.
  const float f = std::max(t, 0.0f) / kSampleStep;
  const size_t i = static_cast<size_t>(f);
  if (i + 1 >= poses.size()) return poses.back();
  const float a = f - static_cast<float>(i);
  Pose p;
  p.position = glm::mix(poses[i].position, poses[i + 1].position, a);
  float dy = poses[i + 1].yaw - poses[i].yaw;
  // Turns the short way round: from 170 to -170 degrees the raw difference is -340, corrected to
  // 20, so halfway is 180 and not 0.
  if (dy > 180.0f) dy -= 360.0f;
  if (dy < -180.0f) dy += 360.0f;
  p.yaw = poses[i].yaw + dy * a;
  return p;
}

// --- GhostCar ---

void GhostCar::Begin(GameObject* playerCar, const std::string& storedGhost) {
  player_ = playerCar;
  recorded_.clear();
  t_ = 0.0f;
  nextSample_ = 0.0f;
  running_ = true;
  replay_.clear();
  if (auto poses = PersonalBest::DecodeGhost(storedGhost)) replay_ = std::move(*poses);
  // A body is built when there is a run to replay and none exists yet; a later Begin reuses the
  // old one.
  if (!replay_.empty() && playerCar && !ghost_) MakeGhostBody(playerCar);
}

// A see-through copy of the car's look: its boxes and wheels, no physics.
void GhostCar::MakeGhostBody(GameObject* playerCar) {
  // The parts keep their local placement under one new parent, so Update has a single transform to
  // move. Direct children with a MeshRenderer are copied; deeper ones are not.
  GameObject* g = engine().CreateObject("Ghost", gameObject());
  for (GameObject* part : playerCar->children()) {
    MeshRenderer* src = part->GetComponent<MeshRenderer>();
    if (!src) continue;
    GameObject* copy = engine().CreateObject(part->name, g);
    copy->transform().localPosition = part->transform().localPosition;
    copy->transform().localRotation = part->transform().localRotation;
    copy->transform().localScale = part->transform().localScale;
    MeshRenderer* r = copy->AddComponent<MeshRenderer>();
    r->primitive = src->primitive;
    r->mesh = src->mesh;
    r->material = src->material;
    r->material.color = Color{0.55f, 0.85f, 1.0f, alpha};
    r->material.unlit = true;
  }
  ghost_ = g;
}

void GhostCar::Update() {
  if (!running_) return;
  t_ += engine().time().deltaTime;
  if (GameObject* p = player_.get(); p && t_ >= nextSample_) {
    const glm::vec3 f = p->transform().forward();
    // atan2(x, z) gives 0 degrees along +z and 90 along +x, the same yaw that the replay below
    // turns back into a rotation about y.
    recorded_.push_back({p->transform().position(), glm::degrees(std::atan2(f.x, f.z))});
    // Advances by the fixed step rather than from t_, so a late frame does not shift the later
    // sample times; playback assumes sample i belongs to i steps.
    nextSample_ += PersonalBest::kSampleStep;
  }
  if (GameObject* g = ghost_.get()) {
    // The best run is over: its ghost leaves rather than park on the line.
    const bool over = t_ > static_cast<float>(replay_.size()) * PersonalBest::kSampleStep + 0.5f;
    if (g->activeSelf() == over) g->SetActive(!over);
    if (over) return;
    const PersonalBest::Pose pose = PersonalBest::PoseAt(replay_, t_);
    g->transform().SetPositionAndRotation(pose.position, glm::quat(glm::vec3(0.0f, glm::radians(pose.yaw), 0.0f)));
  }
}

}  // namespace brim
