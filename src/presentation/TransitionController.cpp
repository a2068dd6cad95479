/*
 * Slides a yellow and a blue pair of panels between their resting places at the sides and the
 * middle. Awake parks them; each transition sets isTransitioning, which turns away further
 * requests, and starts a chain of routines for each colour, all moving through Slide. The in-scene
 * and opening runs clear the flag once yellow has parted, while the scene-load run raises
 * OnTransitionComplete with the panels closed and leaves the flag set.
 */
#include "presentation/TransitionController.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/UIEventSystem.h"

namespace brim {

void TransitionController::Describe(Fields& f) {
  f.Field("yellowImage1", yellowImage1);
  f.Field("yellowImage2", yellowImage2);
  f.Field("yellowMoveSpeed", yellowMoveSpeed);
  f.Field("yellowStartOffset", yellowStartOffset);
  f.Field("blueImage1", blueImage1);
  f.Field("blueImage2", blueImage2);
  f.Field("blueMoveSpeed", blueMoveSpeed);
  f.Field("blueStartOffset", blueStartOffset);
  f.Field("blueImagesDelay", blueImagesDelay);
  f.Field("waitBeforeReturn", waitBeforeReturn);
  f.Field("returnDelay", returnDelay);
  f.Field("ForceCurtains", ForceCurtains);
}

void TransitionController::Methods(MethodTable& m) {
  m.Add("Transition", [this] { Transition(); });
  m.Add("TransitionForSceneLoad", [this] { TransitionForSceneLoad(); });
  m.Add("TransitionForSceneExit", [this] { TransitionForSceneExit(); });
}

// Only x is overwritten; y stays as the scene has it. The stored position is where an opening
// slide ends.
void TransitionController::Awake() {
  auto rest = [](Ref<RectTransform>& r, float x, glm::vec2& store) {
    if (!r) return;
    r->anchoredPosition.x = x;
    store = r->anchoredPosition;
  };
  rest(yellowImage1, -yellowStartOffset, yellow1StartPos);
  rest(yellowImage2, yellowStartOffset, yellow2StartPos);
  rest(blueImage1, -blueStartOffset, blue1StartPos);
  rest(blueImage2, blueStartOffset, blue2StartPos);
}

// Position follows from elapsed time, so the frame rate does not change the duration of offset /
// speed seconds. With offset 1000 and speed 2000 a slide takes 0.5 s; after 0.125 s f is 0.25, and
// closing panels stand at -750 and 750, opening ones at -250 and 250.
Routine TransitionController::Slide(Pair p, bool closing) {
  const double t0 = engine().time().time;
  const float L = p.offset;
  auto place = [&](float f) {
    float lx = closing ? -L + L * f : -L * f;
    float rx = closing ? L - L * f : L * f;
    if (p.left) p.left->anchoredPosition.x = lx;
    if (p.right) p.right->anchoredPosition.x = rx;
  };
  for (;;) {
    // A zero offset gives f = 1 and ends the slide at once. A positive offset needs a positive
    // speed: otherwise f stays 0 and the routine never ends.
    float f = (L > 0.0f && p.speed > 0.0f)
                  ? std::clamp(static_cast<float>((engine().time().time - t0) * p.speed / L), 0.0f, 1.0f)
                  : (L > 0.0f ? 0.0f : 1.0f);
    place(f);
    if (f >= 1.0f) break;
    co_await NextFrame{};
  }
  co_await NextFrame{};
  if (closing) {
    if (p.left) p.left->anchoredPosition.x = 0.0f;
    if (p.right) p.right->anchoredPosition.x = 0.0f;
  } else {
    if (p.left) p.left->SetAnchoredPosition(p.leftStart);
    if (p.right) p.right->SetAnchoredPosition(p.rightStart);
  }
}

// --- in-scene curtain ---

void TransitionController::HoldInput(bool on) {
  if (UIEventSystem* es = engine().FindSystem<UIEventSystem>()) {
    if (on) es->HoldInput(this);
    else es->ReleaseInput(this);
  }
}

// Gives input back when the component is disabled during an opening, without relying on the yellow
// routine to reach its release.
void TransitionController::OnDisable() { HoldInput(false); }

void TransitionController::Transition() {
  if (isTransitioning) return;
  isTransitioning = true;
  StartCoroutine(MoveYellowImages());
  StartCoroutine(MoveBlueImages());
}

Routine TransitionController::MoveYellowImages() { co_await Slide(Yellow(), true); }

// Blue closes last and opens first, so this routine times the whole run: both returns start from
// here, waitBeforeReturn after blue has closed.
Routine TransitionController::MoveBlueImages() {
  co_await Wait{blueImagesDelay};
  co_await Slide(Blue(), true);
  co_await Wait{waitBeforeReturn};
  StartCoroutine(ReturnBlueImages());
  StartCoroutine(ReturnYellowImages());
}

Routine TransitionController::ReturnBlueImages() { co_await Slide(Blue(), false); }

Routine TransitionController::ReturnYellowImages() {
  co_await Wait{returnDelay};
  co_await Slide(Yellow(), false);
  // Yellow is taken as the last to finish, so blue's opening must take no longer than returnDelay
  // plus yellow's.
  isTransitioning = false;
}

// --- scene-load curtain ---

void TransitionController::TransitionForSceneLoad() {
  if (isTransitioning) return;
  isTransitioning = true;
  yellowTransitionComplete = false;
  blueTransitionComplete = false;
  StartCoroutine(MoveYellowImagesForSceneLoad());
  StartCoroutine(MoveBlueImagesForSceneLoad());
}

Routine TransitionController::MoveYellowImagesForSceneLoad() {
  co_await Slide(Yellow(), true);
  yellowTransitionComplete = true;
  CheckBothTransitionsComplete();
}

Routine TransitionController::MoveBlueImagesForSceneLoad() {
  co_await Wait{blueImagesDelay};
  co_await Slide(Blue(), true);
  blueTransitionComplete = true;
  CheckBothTransitionsComplete();
}

// Both closing routines call this and the later one passes the check, so the event is raised once
// whichever colour is slower.
void TransitionController::CheckBothTransitionsComplete() {
  if (!yellowTransitionComplete || !blueTransitionComplete) return;
  OnTransitionComplete.Invoke();
  yellowTransitionComplete = false;
  blueTransitionComplete = false;
}

// --- opening curtain ---

void TransitionController::TransitionForSceneExit() {
  Log::Info("TransitionForSceneExit");
  if (isTransitioning) return;
  isTransitioning = true;
  HoldInput(true);
  StartCoroutine(ReturnBlueImagesForSceneExit());
  StartCoroutine(ReturnYellowImagesForSceneExit());
  if (ForceCurtains) ForceCurtains->SetActive(false);
}

Routine TransitionController::ReturnBlueImagesForSceneExit() { co_await Slide(Blue(), false); }

Routine TransitionController::ReturnYellowImagesForSceneExit() {
  co_await Wait{returnDelay};
  co_await Slide(Yellow(), false);
  isTransitioning = false;
  HoldInput(false);
}

}  // namespace brim
