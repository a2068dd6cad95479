#pragma once
// A race start from the menu: the optional interstitial (at most one every
// MIN_AD_DISPLAY_INTERVAL seconds, shown over the closed curtain), the curtain that closes for
// the scene load, the race written to the profile and the race scene loaded; and quick race,
// the next race not won.
#include "platform/engine/Event.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Routine.h"

namespace brim {

class UIManager;

class RaceLauncher {
 public:
  static constexpr float MIN_AD_DISPLAY_INTERVAL = 180.0f;
  static constexpr const char* LAST_AD_TIME_KEY = "LastAdDisplayTime";
  // A race start never waits longer than this (real time) for the interstitial's callback.
  float adCallbackTimeout = 30.0f;

  explicit RaceLauncher(UIManager& ui) : ui_(ui) {}
  void Describe(Fields& f);
  void Methods(MethodTable& m);
  // `race` counts over all chapters (chapter * 10 + race).
  void StartRace(int race);
  void QuickRace();
  bool CanShowAd() const;

 private:
  Routine RaceStartRoutine(int race, bool quick);
  UIManager& ui_;
  // A race start has closed the curtain for the race scene.
  bool raceCurtainAsked_ = false;
};

}  // namespace brim
