/*
 * Turns stored preferences into what a settings screen shows, and presses or slider moves back
 * into stored values. Word cycles go through the settings table, while quality and volumes are
 * read here with checks that replace damaged values. A screen shows its volumes first and only
 * then listens to the sliders. Slider moves are stored before the sound manager is told, because
 * it reads the preferences again.
 */
#include "presentation/SettingsOptions.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"
#include "presentation/SettingsTable.h"
#include "presentation/SoundManager.h"
#include "profile/PrefKeys.h"

namespace brim::settings {

std::string NextToggle(const std::string& current, const std::string& on, const std::string& off) {
  return current == on ? off : on;
}

std::string NextDifficulty(const std::string& current, bool forward) {
  // Find's result is used without a null check, so the difficulty row must stay in the table; the
  // same holds for the frequency row below.
  return Step(*Find(PrefKeys::PrefSettingsDifficultyLevel), current, forward);
}

std::string NextFrequency(const std::string& current, bool forward) {
  return Step(*Find(PrefKeys::PrefNotificationFrequency), current, forward);
}

int MaxQualityForMemory(int systemMemoryMB) {
  // The division keeps fractions and each bound belongs to the lower level: 4096 MB is exactly 4.0
  // and gives 1, while 6000 MB is about 5.86 and gives 2.
  const float gb = static_cast<float>(systemMemoryMB) / GB_TO_MB;
  if (gb <= 2.0f) return 0;
  if (gb <= 4.0f) return 1;
  if (gb <= 6.0f) return 2;
  return 3;
}

int MaxAllowedQuality(Engine& e) {
  return MaxQualityForMemory(e.device().systemMemoryMB);
}

std::string QualityName(int quality) {
  switch (quality) {
    case 0: return "Low";
    case 1: return "Medium";
    case 2: return "High";
    case 3: return "Ultra";
    default: return std::to_string(quality);
  }
}

bool FeaturesFor(int quality, QualityFeatures* out) {
  switch (quality) {
    case 0: *out = {false, false, false, false, false}; return true;
    case 1: *out = {false, true, false, true, false}; return true;
    case 2:
    case 3: *out = {true, true, true, true, true}; return true;
    default: return false;
  }
}

void SetLabel(const Ref<Text>& label, const std::string& text) {
  if (label) label->SetText(text);
}

// A profile without this key reads as 1, so the game counts as the one choosing until
// MarkQualityChosen writes 0.
bool QualityPickedByGame(const Prefs& prefs) { return prefs.GetInt(kQualityPickedKey, 1) != 0; }

bool QualityShownAsPicked(const Prefs& prefs) {
  return QualityPickedByGame(prefs) && !prefs.GetString(kQualityDisplayKey, "").empty();
}

void MarkQualityChosen(Prefs& prefs) { prefs.SetInt(kQualityPickedKey, 0); }

std::string QualityLabel(int quality, bool picked) { return QualityName(quality) + (picked ? " (auto)" : ""); }

void ShowQuality(const QualityLabels& labels, int quality, bool picked) {
  SetLabel(labels.name, QualityLabel(quality, picked));
  QualityFeatures f{};
  if (!FeaturesFor(quality, &f)) return;
  auto onOff = [](bool on) { return std::string(on ? "On" : "Off"); };
  SetLabel(labels.antiAliasing, onOff(f.antiAliasing));
  SetLabel(labels.shadows, onOff(f.shadows));
  SetLabel(labels.particles, onOff(f.particles));
  SetLabel(labels.anisotropicTextures, onOff(f.anisotropicTextures));
  SetLabel(labels.reflections, onOff(f.reflections));
}

void UpdateQualitySteppers(const Ref<Button>& increase, const Ref<Button>& decrease, int stored, int maximum) {
  if (increase) increase->SetInteractable(stored < maximum);
  if (decrease) decrease->SetInteractable(stored > 0);
}

int StoredQuality(const Prefs& prefs, int maximum) {
  // Only negative levels are replaced. A stored level above the maximum comes back unchanged, and
  // the up stepper is then disabled because stored < maximum fails.
  const int q = prefs.GetInt(PrefKeys::PrefGraphicsQuality, maximum);
  if (q < 0) {
    Log::Warning("Stored graphics quality {} is not a level; using {}", q, QualityName(maximum));
    return maximum;
  }
  return q;
}

float StoredVolume(const Prefs& prefs, const char* key) {
  const float v = prefs.GetFloat(key, kDefaultVolume);
  // The isfinite test is needed for NaN, which would pass both range comparisons because each of
  // them is false for it.
  if (!std::isfinite(v) || v < 0.0f || v > 1.0f) {
    Log::Warning("Stored {} {} is not a volume; using {}", key, v, kDefaultVolume);
    return kDefaultVolume;
  }
  return v;
}

namespace {
void StyleTab(const Ref<GameObject>& tab, const std::string& sprite, Color labelColor) {
  if (!tab) return;
  if (UIImage* img = tab->GetComponent<UIImage>()) img->SetSprite(sprite);
  // The label is looked for on the first child only; a tab without children just gets its sprite.
  const auto& kids = tab->children();
  if (kids.empty()) return;
  if (Text* t = kids.front()->GetComponent<Text>()) t->color = labelColor;
}
}  // namespace

void ResetTabs(const std::vector<Ref<GameObject>>& tabs, const std::vector<Ref<GameObject>>& screens,
               const std::string& unselectedSprite) {
  for (size_t j = 0; j < tabs.size(); ++j) {
    StyleTab(tabs[j], unselectedSprite, Color{1, 1, 1, 1});
    if (j < screens.size() && screens[j]) screens[j]->SetActive(false);
  }
}

void SelectTab(const std::vector<Ref<GameObject>>& tabs, const std::vector<Ref<GameObject>>& screens,
               const std::string& selectedSprite, const std::string& unselectedSprite, int index) {
  // Clearing everything first means the old selection need not be known. A negative index then
  // leaves no tab selected and no screen on.
  ResetTabs(tabs, screens, unselectedSprite);
  if (index < 0) return;
  const auto i = static_cast<size_t>(index);
  // Tabs and screens are checked against their own sizes, since the two lists may differ in length
  // or hold empty entries.
  if (i < screens.size() && screens[i]) screens[i]->SetActive(true);
  if (i < tabs.size()) StyleTab(tabs[i], selectedSprite, Color{0, 0, 0, 1});
}

void ShowVolumes(const Prefs& prefs, const VolumeSliders& sliders) {
  if (sliders.master) sliders.master->SetValue(StoredVolume(prefs, PrefKeys::PrefSettingsMasterVolume));
  if (sliders.music) sliders.music->SetValue(StoredVolume(prefs, PrefKeys::PrefSettingsMusicVolume));
  if (sliders.sfx) sliders.sfx->SetValue(StoredVolume(prefs, PrefKeys::PrefSettingsSfxVolume));
}

void ListenToVolumes(Component& page, const VolumeSliders& sliders) {
  Ref<Component> owner(&page);
  auto bind = [&](const Ref<Slider>& s, const char* key) {
    if (!s) return;
    // The listener holds a Ref to the page and tests it on each move, so a slider that outlives
    // the page does nothing. The key is kept as a bare pointer and must outlive the listener, as
    // the PrefKeys constants do. Each call adds another listener, so bind a page's sliders once.
    s->onValueChanged.AddListener([owner, key](float v) {
      Component* me = owner.get();
      if (!me) return;
      me->engine().prefs().SetFloat(key, v);
      if (SoundManager::Instance) SoundManager::Instance->ApplyVolumeSettings();
    });
  };
  bind(sliders.master, PrefKeys::PrefSettingsMasterVolume);
  bind(sliders.music, PrefKeys::PrefSettingsMusicVolume);
  bind(sliders.sfx, PrefKeys::PrefSettingsSfxVolume);
}

int StepQuality(Prefs& prefs, int maximum, int step) {
  const int s = StoredQuality(prefs, maximum);
  // The end check comes before any write, so a refused press also leaves the level marked as the
  // game's pick. With maximum 2 and nothing stored, a step of -1 starts from 2, stores 1 and
  // returns 1; a step of +1 returns -1.
  if (step > 0 ? s >= maximum : s <= 0) return -1;
  MarkQualityChosen(prefs);
  prefs.SetInt(PrefKeys::PrefGraphicsQuality, s + step);
  return s + step;
}

void PlayClick() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
}

}  // namespace brim::settings
