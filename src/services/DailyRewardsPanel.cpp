/*
 * Shows and hides one window object through two handlers bound by name, each playing the button
 * sound first; a missing sound manager or window is skipped without stopping the other step.
 */
#include "services/DailyRewardsPanel.h"

#include "platform/engine/GameObject.h"
#include "presentation/SoundManager.h"

namespace brim {

void DailyRewardsPanel::Describe(Fields& f) { f.Field("window", window); }

void DailyRewardsPanel::Methods(MethodTable& m) {
  m.Add("Open", [this] { Open(); });
  m.Add("Close", [this] { Close(); });
}

void DailyRewardsPanel::Open() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
  if (window) window->SetActive(true);
}

void DailyRewardsPanel::Close() {
  if (SoundManager::Instance) SoundManager::Instance->ButtonSFX();
  if (window) window->SetActive(false);
}

}  // namespace brim
