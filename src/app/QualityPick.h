#pragma once
// The graphics quality a window starts at when the player has not chosen one: picked for the
// GL renderer and display in use (a software rasteriser starts low), then checked against
// the first race's frames, stepping down while they do not keep up with the display.
#include <string>
#include <string_view>
#include <vector>

namespace brim {

class Prefs;

namespace quality_pick {

// Mesa's llvmpipe, softpipe and swrast, SwiftShader, Microsoft's basic renderer and the like.
bool IsSoftwareRenderer(std::string_view glRenderer);
// The level to try first on a renderer never measured here.
int FirstGuess(std::string_view glRenderer, int maximum);

struct Start {
  bool automatic = false;  // the game picks (the player never chose a level)
  bool measured = false;   // a race on this renderer and display already kept up
  int level = 0;           // the stored level to use
};
// On a window's start, before the first scene: with no choice of the player's stored and a
// renderer or display other than the one picked for last time, stores the first guess for
// this one. Reads (and may write) "GraphicsQuality" and the pick's own keys.
Start OnWindowStart(Prefs& prefs, std::string_view glRenderer, int refreshHz, int maximum);
// After a race kept up (or at Low, where there is no lower level to go to).
void MarkMeasured(Prefs& prefs);

// Times of race frames (the work of a frame: step and draw) against the display's period.
class RaceFrameWatch {
 public:
  explicit RaceFrameWatch(int refreshHz);
  // A race frame. Returns the level to step down to when the sample is complete and its
  // median misses the period, else -1. A complete sample that keeps up settles the watch.
  int Add(double frameMs, int level);
  // The race ended or the level changed: the next frames start a new sample.
  void Restart();
  bool settled() const { return settled_; }
  double periodMs() const { return periodMs_; }
  double lastMedianMs() const { return lastMedian_; }

  // Frames left alone at a race's start (loading, the first uploads, the countdown), and
  // frames in a sample.
  static constexpr int kSkip = 90;
  static constexpr int kSample = 180;
  // A median this far above the period is a frame that missed the display's refresh.
  static constexpr double kSlack = 1.15;

 private:
  double periodMs_;
  int skipped_ = 0;
  std::vector<double> sample_;
  bool settled_ = false;
  double lastMedian_ = 0.0;
};

}  // namespace quality_pick
}  // namespace brim
