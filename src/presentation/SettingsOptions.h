#pragma once
// The option rules the menu's settings page and the in-race settings screen share: the
// two-valued toggles, the difficulty and reminder-frequency cycles, the quality level a
// device may use and what each level turns on, the stored volumes and the settings tabs.
// Both screens read and write the same stored values, so the rules live in one place.
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace brim {

class Button;
class Component;
class Engine;
class Prefs;
class Slider;
class Text;

namespace settings {

constexpr float kDefaultVolume = 0.8f;
constexpr float GB_TO_MB = 1024.0f;

// "On"/"Off" style flip: anything but `on` (a damaged value too) becomes `on`.
std::string NextToggle(const std::string& current, const std::string& on = "On", const std::string& off = "Off");
// Easy -> Medium -> Hard -> Easy forward; anything else gives Easy forward, Medium backward.
std::string NextDifficulty(const std::string& current, bool forward);
// Frequently -> Occasionally -> Sometimes -> Frequently forward; anything else gives Frequently.
std::string NextFrequency(const std::string& current, bool forward);

// The highest quality level (0 Low .. 3 Ultra) for a device with this much memory.
int MaxQualityForMemory(int systemMemoryMB);
int MaxAllowedQuality(Engine& e);
// "Low", "Medium", "High", "Ultra"; any other level as its digits.
std::string QualityName(int quality);

// What a quality level turns on, in the order of the status labels: anti-aliasing,
// shadows, particles, anisotropic textures, reflections.
struct QualityFeatures {
  bool antiAliasing, shadows, particles, anisotropicTextures, reflections;
};
// False for a level outside 0..3 (its labels stay as they are).
bool FeaturesFor(int quality, QualityFeatures* out);

struct QualityLabels {
  Ref<Text> name, antiAliasing, shadows, particles, anisotropicTextures, reflections;
};
// Name label and the five "On"/"Off" labels for `quality` (`picked`: see QualityLabel).
void ShowQuality(const QualityLabels& labels, int quality, bool picked = false);
// The steppers: up while below the device maximum, down while above Low.
void UpdateQualitySteppers(const Ref<Button>& increase, const Ref<Button>& decrease, int stored, int maximum);

// Whether the level in use was picked by the game for this machine (the player has not
// chosen one on a settings page or with --quality), the renderer and display it was picked
// for, and whether a race there has kept up with the display since.
constexpr const char* kQualityPickedKey = "GraphicsQualityPicked";
constexpr const char* kQualityDisplayKey = "GraphicsQualityDisplay";
constexpr const char* kQualityMeasuredKey = "GraphicsQualityMeasured";
bool QualityPickedByGame(const Prefs& prefs);
// Picked by the game and a pick made (a window opened on this profile): the label says so.
bool QualityShownAsPicked(const Prefs& prefs);
// The player chose: their level stays, whatever the renderer or the display.
void MarkQualityChosen(Prefs& prefs);
// The level's name as the settings page shows it: "Medium", or "Medium (auto)" while the
// game picks.
std::string QualityLabel(int quality, bool picked);

// The stored quality, with the device maximum standing in for a missing value or a level
// below Low (which no screen can write, so it is damage).
int StoredQuality(const Prefs& prefs, int maximum);
// A stored volume; a missing, non-numeric or out-of-range value reads as the default.
float StoredVolume(const Prefs& prefs, const char* key);

// A settings page's three volume sliders (master, music, effects); any may be missing.
struct VolumeSliders {
  Ref<Slider> master, music, sfx;
};
// Shows the stored volumes. Call it before ListenToVolumes: showing them writes nothing back.
void ShowVolumes(const Prefs& prefs, const VolumeSliders& sliders);
// Every move of a slider stores its volume and applies it, for as long as `page` lives.
void ListenToVolumes(Component& page, const VolumeSliders& sliders);

// A quality stepper's press: the stored level moved by `step`, marked as the player's choice
// and stored (the press's one write). Returns the new level, or -1 when the stored one is
// already at that end (0, or `maximum`) and nothing was written.
int StepQuality(Prefs& prefs, int maximum, int step);

// Tabs: every tab button shows the unselected sprite and a white label, every screen off;
// then tab `index` selected (its sprite, a black label) and its screen on.
void ResetTabs(const std::vector<Ref<GameObject>>& tabs, const std::vector<Ref<GameObject>>& screens,
               const std::string& unselectedSprite);
void SelectTab(const std::vector<Ref<GameObject>>& tabs, const std::vector<Ref<GameObject>>& screens,
               const std::string& selectedSprite, const std::string& unselectedSprite, int index);

// The operations both settings pages have, bound by the same names.
template <class Page>
void BindSharedMethods(MethodTable& m, Page& page) {
  m.AddInt("settingType", [&page](int i) { page.settingType(i); });
  m.Add("resetButtonStatesAndScreens", [&page] { page.resetButtonStatesAndScreens(); });
  m.Add("DifficultyButtonForward", [&page] { page.DifficultyButtonForward(); });
  m.Add("DifficultyButtonBackward", [&page] { page.DifficultyButtonBackward(); });
  m.Add("SpeedoMeterButton", [&page] { page.SpeedoMeterButton(); });
  m.Add("MiniMapButton", [&page] { page.MiniMapButton(); });
  m.Add("LapTimerButton", [&page] { page.LapTimerButton(); });
  m.Add("PositionIndicatorButton", [&page] { page.PositionIndicatorButton(); });
  m.Add("IncreaseQuality", [&page] { page.IncreaseQuality(); });
  m.Add("DecreaseQuality", [&page] { page.DecreaseQuality(); });
}

void SetLabel(const Ref<Text>& label, const std::string& text);
void PlayClick();

}  // namespace settings
}  // namespace brim
