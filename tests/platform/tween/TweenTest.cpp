// Timing, loops, time bases, controls and lifetime of single tweens and delayed calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/tween/TweenFixture.h"

namespace brim {
namespace {

using TweenTest = TweenFixture;
// 1/60 has no exact float value, so tests that count frames also check that the rounding does not
// shift an end by a frame.
constexpr float kFrame = 1.0f / 60.0f;

TEST_F(TweenTest, ReachesTheEndExactlyOnTheFrameItsDurationIsUsedUp) {
  int completes = 0;
  Float(10.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  // 29 frames make about 0.483 s, just short of the 0.5 s duration. The 30th must finish the
  // tween, and on exactly 10 rather than near it.
  Step(kFrame, 29);
  EXPECT_LT(value, 10.0f);
  EXPECT_EQ(completes, 0);
  Step(kFrame);
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(tweens.count(), 0u);  // dropped once complete
  // From here the count of writes must stand still, which a check of the value alone could not
  // show.
  int w = writes;
  Step(kFrame, 10);
  EXPECT_EQ(writes, w);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, FirstFrameAdvancesByItsOwnDeltaAndFiresStartThenUpdate) {
  // The start is read and the first 0.25 s applied in the same frame, so 0 to 4 already stands at
  // 1. A start callback comes before that frame's update.
  Float(4.0f, 1.0f).SetEase(Ease::Linear).OnStart(Note("start")).OnUpdate(Note("update"));
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "update"}));
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
  // The delay is used up after two steps, and the start is read then: 6, not the 0 from creation.
  // The tween runs from 6 to 10, so half a second later it is at 8. A waiting tween counts as
  // playing but writes nothing.
  Tween t = Float(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart(Note("start"));
  Step(0.25f);
  EXPECT_EQ(writes, 0);
  EXPECT_TRUE(t.IsPlaying());
  value = 6.0f;  // someone moves the value during the delay
  Step(0.25f);
  EXPECT_EQ(events, (std::vector<std::string>{"start"}));
  EXPECT_FLOAT_EQ(value, 6.0f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 8.0f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(TweenTest, AtTimeScaleZeroScaledTweensStandStillAndUnscaledOnesRun) {
  float scaled = 0.0f, unscaled = 0.0f;
  // Follows scaled time by default. The next tween and the delayed call ask for unscaled time
  // instead.
  tweens.To(nullptr, [&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 0.5f);
  bool called = false;
  tweens.To(nullptr, [&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.0f, 0.5f)
      .SetUpdate(true);
  tweens.DelayedCall(0.5f, [&] { called = true; }, true);
  engine.time().timeScale = 0.0f;
  Step(kFrame, 30);
  EXPECT_EQ(scaled, 0.0f);
  EXPECT_EQ(unscaled, 1.0f);
  EXPECT_TRUE(called);
  engine.time().timeScale = 0.5f;  // slow motion: half speed
  // 30 frames at half speed are 0.25 s of scaled time, half of the tween; the next 30 finish it.
  Step(kFrame, 30);
  EXPECT_GT(scaled, 0.0f);
  EXPECT_LT(scaled, 1.0f);
  Step(kFrame, 30);
  EXPECT_EQ(scaled, 1.0f);
}

struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  float at[4];  // after 0.5, 1.0, 1.5, 2.0 s of a 1 s linear tween 0 → 10
};

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
  // At a loop boundary a restarting tween already shows the start of the next loop, hence 0 at 1
  // s. The last loop instead stays on its end, hence 10 at 2 s. Three yoyo loops match two up to
  // that point, but are not finished.
  const LoopCase cases[] = {
      {"restart x2", 2, LoopType::Restart, {5, 0, 5, 10}},
      {"yoyo x2", 2, LoopType::Yoyo, {5, 10, 5, 0}},
      {"yoyo x3", 3, LoopType::Yoyo, {5, 10, 5, 0}},
      {"restart x1", 1, LoopType::Restart, {5, 10, 10, 10}},
  };
  for (const LoopCase& c : cases) {
    value = 0.0f;
    int completes = 0;
    Tween t = Float(10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
      ++completes;
    });
    for (int i = 0; i < 4; ++i) {
      Step(0.5f);
      EXPECT_NEAR(value, c.at[i], 1e-5f) << c.name << " at " << (i + 1) * 0.5f;
    }
    // After 2 s the one- and two-loop tweens are complete and dropped, while the three-loop one
    // has a second left.
    EXPECT_EQ(completes, c.loops <= 2 ? 1 : 0) << c.name;
    EXPECT_EQ(t.IsActive(), c.loops > 2) << c.name;
    // Removes the unfinished three-loop tween, which would otherwise go on writing to value during
    // the next case.
    tweens.KillAll();
    Step(kFrame);
  }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  int completes = 0;
  Tween t = Float(1.0f, 0.25f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
  // 10 s are 40 loops of 0.25 s, with uneven steps that also cross loop boundaries in the middle
  // of a frame.
  Step(0.1f, 100);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(std::isinf(t.Duration()));
  t.Complete();  // no end to jump to
  EXPECT_TRUE(t.IsActive());
}

TEST_F(TweenTest, FromJumpsToTheGivenValueAndReturnsToTheCurrentOne) {
  value = 3.0f;
  // The given 10 becomes the start and the current 3 the end. Half a second after the delay the
  // value is midway, at 6.5.
  Float(10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).From();
  EXPECT_EQ(value, 10.0f);  // at once, before any frame
  Step(0.5f);
  EXPECT_EQ(value, 10.0f);  // the delay holds the from value
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 6.5f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 3.0f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
  value = 2.0f;
  // The end is taken as 2 + 3 = 5 rather than 3.
  Float(3.0f, 1.0f).SetRelative();
  Step(0.5f, 2);
  EXPECT_FLOAT_EQ(value, 5.0f);

  value = 2.0f;
  // From writes its value at once, before any frame runs, so the tween is made relative first.
  Float(3.0f, 1.0f).SetRelative().From();  // from 2 + 3 back to 2
  EXPECT_FLOAT_EQ(value, 5.0f);
  Step(0.5f, 2);
  EXPECT_FLOAT_EQ(value, 2.0f);
}

TEST_F(TweenTest, KillStopsWritesAndSkipsCompletion) {
  int completes = 0;
  Tween t = Float(10.0f, 1.0f).OnComplete([&] { ++completes; });
  Step(0.25f);
  // A plain kill leaves the value where the last frame put it and does not count as completion.
  t.Kill();
  const float at = value;
  const int w = writes;
  Step(0.25f, 8);
  EXPECT_EQ(value, at);
  EXPECT_EQ(writes, w);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  t.Restart();  // calls on a dead handle do nothing
  Step(0.25f);
  EXPECT_EQ(writes, w);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCompletesOnce) {
  int completes = 0;
  // Two yoyo loops, so the end of the whole tween is 0 and not the target 10. This tells a jump to
  // the final state from a jump to the target.
  Tween t = Float(10.0f, 1.0f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completes; });
  Step(0.25f);
  t.Kill(true);
  EXPECT_EQ(value, 0.0f);  // the end of a back-and-forth is where it began
  EXPECT_EQ(completes, 1);
  const int w = writes;
  Step(0.25f, 8);
  EXPECT_EQ(writes, w);
  EXPECT_EQ(completes, 1);

  // Kill(true) on a tween that has not begun yet still lands on its end.
  value = 1.0f;
  Float(7.0f, 1.0f).SetDelay(1.0f).OnComplete([&] { ++completes; }).Kill(true);
  EXPECT_EQ(value, 7.0f);
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
  Tween t = Float(10.0f, 1.0f).SetEase(Ease::Linear);
  Step(0.25f);
  t.Pause();
  // A full second passes while paused and none of it counts: after Play the value goes on from 2.5
  // to 5.
  Step(0.25f, 4);
  EXPECT_FLOAT_EQ(value, 2.5f);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(TweenTest, KeptTweenRewindsToItsStartPausedAndRestarts) {
  value = 1.0f;
  int starts = 0, completes = 0;
  Tween t = Float(5.0f, 1.0f)
                .SetEase(Ease::Linear)
                .SetAutoKill(false)
                .OnStart([&] { ++starts; })
                .OnComplete([&] { ++completes; });
  Step(0.5f, 2);
  EXPECT_EQ(value, 5.0f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
  EXPECT_FALSE(t.IsPlaying());
  t.Play();  // nothing left to play
  Step(0.5f);
  EXPECT_EQ(value, 5.0f);

  t.Rewind();
  EXPECT_EQ(value, 1.0f);
  Step(0.5f, 2);
  EXPECT_EQ(value, 1.0f);  // rewound tweens wait
  t.Play();
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 3.0f);

  t.Restart();
  EXPECT_EQ(value, 1.0f);
  Step(0.5f, 2);
  EXPECT_EQ(value, 5.0f);
  // Started three times: the first run, Play after Rewind, and Restart. The second run was cut off
  // halfway by the restart, so only two completed.
  EXPECT_EQ(starts, 3);
  EXPECT_EQ(completes, 2);
}

TEST_F(TweenTest, PlayBackwardsReturnsToTheStartAndPauses) {
  int rewinds = 0;
  Tween t = Float(8.0f, 1.0f).SetEase(Ease::Linear).SetAutoKill(false).OnRewind([&] { ++rewinds; });
  Step(0.5f, 2);
  // Runs back from the end: 0.25 s takes 8 down to 6.
  t.PlayBackwards();
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 6.0f);
  // Three of these steps reach 0 and the fourth has nothing left to do. The rewind callback must
  // not fire again for it.
  Step(0.25f, 4);
  EXPECT_EQ(value, 0.0f);
  EXPECT_FALSE(t.IsPlaying());
  EXPECT_EQ(rewinds, 1);
  t.PlayForward();
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 4.0f);
}

TEST_F(TweenTest, RestartFromItsOwnCompletionLoopsWithoutBeingDropped) {
  int completes = 0;
  // The handle is captured by reference in its own callback, so it has to stay in scope while
  // frames run.
  Tween t = Float(1.0f, 0.5f);
  t.OnComplete([&] {
    if (++completes < 3) t.Restart();
  });
  // 3 s are twice the three runs of 0.5 s, which leaves time for a fourth run to show up. A
  // restart during completion has to win over the automatic drop; the third completion does not
  // restart, so the tween goes then.
  Step(0.25f, 12);
  EXPECT_EQ(completes, 3);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
  float other = 0.0f;
  Tween victim = tweens.To(nullptr, [&] { return other; }, [&](float v) { other = v; }, 9.0f, 1.0f);
  float born = 0.0f;
  int bornWrites = 0;
  Tween t = Float(1.0f, 0.5f);
  // Kills another tween and itself and adds a new one while the manager is in the middle of its
  // pass. As t is killed in its first update, this runs once and one tween is born.
  t.OnUpdate([&] {
    victim.Kill();
    t.Kill();
    tweens.To(nullptr, [&] { return born; },
              [&](float v) {
                born = v;
                ++bornWrites;
              },
              1.0f, 1.0f);
  });
  Step(0.25f);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(victim.IsActive());
  EXPECT_EQ(bornWrites, 0);  // made during the pass: first advances next frame
  Step(0.25f);
  EXPECT_EQ(bornWrites, 1);
  // Only the newborn is left; both killed tweens are out of the manager.
  EXPECT_EQ(tweens.count(), 1u);
}

TEST_F(TweenTest, IdsAndTargetsFindAndKillTweens) {
  GameObject* a = engine.CreateObject("A");
  GameObject* b = engine.CreateObject("B");
  tweens.Scale(a->transform(), 2.0f, 1.0f).SetId("pulse");
  tweens.LocalMove(a->transform(), glm::vec3(1.0f), 1.0f);
  tweens.Scale(b->transform(), 2.0f, 1.0f).SetId("pulse");
  Float(1.0f, 1.0f).SetId("other");
  EXPECT_EQ(tweens.TweensWithId("pulse").size(), 2u);
  EXPECT_EQ(tweens.TweensOf(a).size(), 2u);
  EXPECT_TRUE(tweens.IsTweening(b));

  // Takes both of A's tweens, whatever their ids. That leaves one "pulse", the one on B, which the
  // next line finishes instead of just stopping, so B lands on scale 2.
  EXPECT_EQ(tweens.Kill(a), 2);
  EXPECT_EQ(tweens.KillById("pulse", true), 1);
  EXPECT_EQ(b->transform().localScale, glm::vec3(2.0f));
  EXPECT_EQ(tweens.count(), 1u);
  EXPECT_EQ(tweens.TweensWithId("other")[0].id(), "other");
}

TEST_F(TweenTest, TransformCreatorsReachTheirEndValues) {
  GameObject* o = engine.CreateObject("O");
  Transform& tr = o->transform();
  // On unscaled time, which runs at the same rate while the time scale is 1. The three tweens
  // change different parts of one transform and must not disturb each other.
  tweens.Scale(tr, 2.0f, 0.5f).SetEase(Ease::OutQuad).SetUpdate(true);
  tweens.LocalMove(tr, glm::vec3(1, 2, 3), 0.5f);
  tweens.LocalRotate(tr, glm::vec3(0, 90, 0), 0.5f);
  Step(kFrame, 15);
  EXPECT_GT(tr.localScale.x, 1.0f);
  EXPECT_LT(tr.localScale.x, 2.0f);
  Step(kFrame, 15);
  EXPECT_EQ(tr.localScale, glm::vec3(2.0f));
  EXPECT_EQ(tr.localPosition, glm::vec3(1, 2, 3));
  // The rotation is kept as a quaternion, so the angle read back is compared with a tolerance,
  // unlike scale and position.
  EXPECT_NEAR(tr.localEulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(TweenTest, ShortestRotationGoesTheShortWayRound) {
  GameObject* o = engine.CreateObject("O");
  Transform& tr = o->transform();
  // From 170 to -170 is 20 degrees by way of 180 but 340 by way of 0. The midpoint may read as 180
  // or -180, so the check takes the absolute value.
  tr.SetLocalEulerAngles(glm::vec3(0, 170, 0));
  tweens.LocalRotate(tr, glm::vec3(0, -170, 0), 1.0f).SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_NEAR(std::abs(tr.localEulerAngles().y), 180.0f, 1e-2f);  // through 180, not through 0

  // The first rotation is only halfway and would otherwise keep turning the same object.
  tweens.Kill(o);
  tr.SetLocalEulerAngles(glm::vec3(0));
  // Beyond360 keeps whole turns: 720 degrees in 1 s gives 90 after 0.125 s. As a shortest rotation
  // this would be no movement at all.
  tweens.LocalRotate(tr, glm::vec3(0, 720, 0), 1.0f, RotateMode::Beyond360).SetEase(Ease::Linear);
  Step(0.125f);
  EXPECT_NEAR(tr.localEulerAngles().y, 90.0f, 1e-2f);
}

TEST_F(TweenTest, ShakeReturnsToRestAndYoyoRetracesThePath) {
  GameObject* o = engine.CreateObject("O");
  Transform& tr = o->transform();
  tr.SetLocalEulerAngles(glm::vec3(0, 0, 30));
  // Kept for comparison, since the object rests at 30 degrees and not at identity. The inverse of
  // this times the current rotation is the deviation alone.
  const glm::quat rest = tr.localRotation;
  tweens.ShakeRotation(tr, 1.0f, glm::vec3(10.0f), 15.0f, 120.0f, false).SetLoops(2, LoopType::Yoyo);
  float maxDev = 0.0f;
  std::vector<glm::quat> forward;
  // Records the forward second: forward[i] is the rotation at 0.05 * (i + 1) s, so the last entry
  // is the turning point.
  for (int i = 0; i < 20; ++i) {
    Step(0.05f);
    forward.push_back(tr.localRotation);
    maxDev = std::max(maxDev, glm::degrees(glm::angle(glm::inverse(rest) * tr.localRotation)));
  }
  EXPECT_GT(maxDev, 5.0f);
  EXPECT_LT(maxDev, 20.0f);
  // Backward cycle: time 1 + 0.05k mirrors time 1 - 0.05k.
  for (int k = 1; k < 20; ++k) {
    Step(0.05f);
    // For k = 1 the time is 1.05, which mirrors 0.95, held in forward[18]. The loop ends at
    // forward[0]; time 0 was not recorded, so the last step is compared with rest instead.
    EXPECT_LT(glm::angle(glm::inverse(forward[19 - k]) * tr.localRotation), 1e-3f) << k;
  }
  Step(0.05f);
  EXPECT_LT(glm::angle(glm::inverse(rest) * tr.localRotation), 1e-4f);
  EXPECT_EQ(tweens.count(), 0u);
}

// A tween must never write into a destroyed object (run under the address sanitizer).
TEST_F(TweenTest, TweenDiesSilentlyWithItsTarget) {
  GameObject* o = engine.CreateObject("Doomed");
  Transform* tr = &o->transform();
  int sets = 0, completes = 0;
  // The setter holds a raw pointer into the object. Naming o as the target is what lets the tween
  // end before that pointer dangles.
  tweens.To(o, [tr] { return tr->localScale.x; },
            [tr, &sets](float v) {
              tr->localScale.x = v;
              ++sets;
            },
            3.0f, 1.0f)
      .OnComplete([&] { ++completes; });
  // A tween kept after completion must still go when its target does.
  Tween scale = tweens.Scale(o->transform(), 2.0f, 1.0f).SetAutoKill(false);
  Step(0.25f);
  EXPECT_EQ(sets, 1);
  engine.Destroy(o);
  Step(0.25f);  // destroyed at the end of this frame; it still moves during it
  // Taken after the frame that destroys the object, because that frame may still write once.
  const int after = sets;
  Step(0.25f, 8);
  EXPECT_EQ(sets, after);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(scale.IsActive());
  // Rewind and Kill(true) write a value on a live tween, so on this dead handle they must do
  // nothing at all.
  scale.Rewind();
  scale.Kill(true);
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, LinkedOwnerEndsTheTweenToo) {
  GameObject* owner = engine.CreateObject("Owner");
  // Float has no target, so the link alone ties the tween to the owner. It writes to the fixture's
  // float, which outlives the owner, so late writes can be counted.
  Tween t = Float(1.0f, 1.0f).SetLink(owner);
  Step(0.25f);
  engine.Destroy(owner);
  Step(0.25f);
  const int w = writes;
  Step(0.25f, 4);
  EXPECT_EQ(writes, w);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, DelayedCallFiresOnceOnItsFrame) {
  int calls = 0;
  tweens.DelayedCall(1.0f, [&] { ++calls; });
  // 59 frames fall just short of a second and the 60th reaches it. A further second shows that the
  // call does not repeat.
  Step(kFrame, 59);
  EXPECT_EQ(calls, 0);
  Step(kFrame);
  EXPECT_EQ(calls, 1);
  Step(kFrame, 60);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, DelayedCallIsCancelledByKillOrByItsTargetDying) {
  int calls = 0;
  Tween killed = tweens.DelayedCall(1.0f, [&] { ++calls; });
  GameObject* o = engine.CreateObject("Owner");
  // For a delayed call the target is not something to animate; it just bounds the call's life.
  tweens.DelayedCall(1.0f, [&] { ++calls; }).SetTarget(o);
  Step(0.25f);
  killed.Kill();
  engine.Destroy(o);
  // Takes the clock to 1.25 s, past the moment when both calls were due.
  Step(0.25f, 4);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tweens.count(), 0u);
}

TEST_F(TweenTest, ZeroDurationTweenAndCallFinishOnTheirFirstFrame) {
  int calls = 0;
  Float(4.0f, 0.0f);
  tweens.DelayedCall(0.0f, [&] { ++calls; });
  // Even with no duration, nothing is written at creation; the work waits for the next frame.
  EXPECT_EQ(value, 0.0f);
  Step(kFrame);
  EXPECT_EQ(value, 4.0f);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, VectorAndColourChannelsThroughTweenTargets) {
  // A component that lets tweens reach its fields through channels. Values travel as a vec4: alpha
  // uses x, the position uses x and y, and the rest is zero.
  struct Panel : Component, TweenTarget {
    glm::vec2 anchored{10.0f, 20.0f};
    float alpha = 1.0f;
    bool TweenSupports(TweenChannel c) const override {
      return c == TweenChannel::AnchoredPosition || c == TweenChannel::Alpha;
    }
    glm::vec4 TweenGet(TweenChannel c) const override {
      return c == TweenChannel::Alpha ? glm::vec4(alpha, 0, 0, 0) : glm::vec4(anchored, 0, 0);
    }
    void TweenSet(TweenChannel c, const glm::vec4& v) override {
      if (c == TweenChannel::Alpha)
        alpha = v.x;
      else
        anchored = glm::vec2(v);
    }
  };
  GameObject* o = engine.CreateObject("Panel");
  Panel* p = o->AddComponent<Panel>();
  // Only y is tweened, but TweenSet assigns the whole position, so x has to come through
  // unchanged. Halfway from 20 to 40 is 30, with x still 10.
  tweens.AnchorPosY(p, 40.0f, 1.0f).SetEase(Ease::Linear);
  // Takes the object rather than the component, and finds the part that supports the alpha
  // channel.
  tweens.Fade(o, 0.0f, 1.0f).SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_EQ(p->anchored, glm::vec2(10.0f, 30.0f));
  EXPECT_FLOAT_EQ(p->alpha, 0.5f);

  LogCapture cap;
  GameObject* bare = engine.CreateObject("Bare");
  // With nothing to fade, the creator logs a message naming the object and returns an inactive
  // handle, so a chained call does no harm.
  EXPECT_FALSE(tweens.Fade(bare, 0.0f, 1.0f).IsActive());
  EXPECT_TRUE(cap.Contains("nothing on 'Bare' has an opacity"));

  engine.Destroy(p);  // the component alone goes; its tweens go with it
  Step(0.25f, 4);
  EXPECT_EQ(tweens.count(), 0u);
}

}  // namespace
}  // namespace brim
