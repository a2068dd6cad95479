/*
 * Draws a step count as text and as a bar fraction, from Start with the authored values and again
 * from UpdateProgress with each new count.
 */
#include "menu/AchivementsController.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/engine/Log.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIImage.h"

namespace brim {

void AchivementsController::Describe(Fields& f) {
  f.Field("progressText", progressText);
  f.Field("progressImage", progressImage);
  f.Field("completedSteps", completedSteps);
  f.Field("totalSteps", totalSteps);
}

void AchivementsController::Methods(MethodTable& m) {
  m.AddInt("UpdateProgress", [this](int n) { UpdateProgress(n); });
}

void AchivementsController::Start() {
  if (totalSteps < 1) {
    // A display needs at least one step; a zero would divide the bar by nothing.
    Log::Warning("[AchivementsController] {} has {} total steps; using 1", gameObject()->name, totalSteps);
    totalSteps = 1;
  }
  UpdateProgressUI();
}

// Limits the count to 0 up to the total, so 14 of 10 shows as "10/10" with a full bar. The max
// covers a call made before Start has raised a total below 1, since std::clamp needs an upper
// bound no lower than its lower one.
void AchivementsController::UpdateProgress(int newCompletedSteps) {
  completedSteps = std::clamp(newCompletedSteps, 0, std::max(totalSteps, 1));
  UpdateProgressUI();
}

void AchivementsController::UpdateProgressUI() {
  const int total = std::max(totalSteps, 1);
  if (progressText) progressText->SetText(fmt::format("{0}/{1}", completedSteps, totalSteps));
  // The casts matter: integer division would leave the bar empty until the last step.
  if (progressImage) progressImage->SetFillAmount(static_cast<float>(completedSteps) / static_cast<float>(total));
}

}  // namespace brim
