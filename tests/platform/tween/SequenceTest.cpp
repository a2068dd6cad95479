// Sequences: placement on the time line, order of children and callbacks, loops, lifetime.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/tween/TweenFixture.h"

namespace brim {
namespace {

// Adds named floats to the base fixture, so that several children can be told apart both by value
// and in the event log.
class SequenceTest : public TweenFixture {
 protected:
  // A linear tween of one of the named slots, noting its start and end.
  Tween Slot(const std::string& name, float end, float duration) {
    // The getter and setter capture the name by value, because they outlive this call. Reading a
    // slot that does not exist yet creates it as 0, so each slot starts from 0.
    return tweens
        .To(nullptr, [this, name] { return slots[name]; }, [this, name](float v) { slots[name] = v; },
            end, duration)
        .SetEase(Ease::Linear)
        .OnStart(Note(name + " start"))
        .OnComplete(Note(name + " end"));
  }
  // A: 0..1, B joins A: 0..0.5, gap 0.5, callback at 1.5, C: 1.5..2.5.
  Sequence Build() {
    Sequence s = tweens.NewSequence();
    s.Append(Slot("A", 1.0f, 1.0f))
        .Join(Slot("B", 1.0f, 0.5f))
        .AppendInterval(0.5f)
        .AppendCallback(Note("cb"))
        .Append(Slot("C", 1.0f, 1.0f));
    s.OnComplete(Note("seq end"));
    return s;
  }
  std::map<std::string, float> slots;
};

// A and B start together and are noted in the order they were added. B ends first, at 0.5 against
// A's 1.0.
const std::vector<std::string> kOrder{"A start", "B start", "B end", "A end", "cb",
                                      "C start", "C end",   "seq end"};

TEST_F(SequenceTest, AppendJoinIntervalAndCallbackPlaceChildrenOnTheTimeLine) {
  Sequence s = Build();
  EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
  // At 0.5 s A is halfway, while B, half as long, is done.
  Step(0.25f, 2);
  EXPECT_FLOAT_EQ(slots["A"], 0.5f);
  EXPECT_FLOAT_EQ(slots["B"], 1.0f);
  Step(0.25f, 3);  // 1.25: in the gap
  EXPECT_FLOAT_EQ(slots["A"], 1.0f);
  EXPECT_EQ(slots["C"], 0.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"A start", "B start", "B end", "A end"}));
  // C began at 1.5, so at 1.75 it is a quarter through.
  Step(0.25f, 2);  // 1.75
  EXPECT_FLOAT_EQ(slots["C"], 0.25f);
  Step(0.25f, 3);
  EXPECT_FLOAT_EQ(slots["C"], 1.0f);
  EXPECT_EQ(events, kOrder);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, OneLongFrameStillFiresEverythingInTimeOrder) {
  Build();
  // One frame twice as long as the 2.5 s sequence. The fixture raises the maximum delta time to
  // 10, so the step is not cut short.
  Step(5.0f);
  EXPECT_EQ(events, kOrder);
  EXPECT_EQ(slots["A"], 1.0f);
  EXPECT_EQ(slots["C"], 1.0f);
}

TEST_F(SequenceTest, LaterChildrenReadTheirStartWhenTheirTurnComes) {
  value = 0.0f;
  Sequence s = tweens.NewSequence();
  // The second child is relative and reads its start when the first has finished: it runs from 10
  // to 15 and stands at 12.5 after 0.75 s. Had it read its start when it was added, it would have
  // run from 0 to 5.
  s.Append(Float(10.0f, 0.5f).SetEase(Ease::Linear))
      .Append(Float(5.0f, 0.5f).SetEase(Ease::Linear).SetRelative());
  Step(0.25f, 3);
  EXPECT_FLOAT_EQ(value, 12.5f);
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 15.0f);
}

TEST_F(SequenceTest, InsertPlacesAtAnAbsoluteTime) {
  Sequence s = tweens.NewSequence();
  // B overlaps A, from 0.25 to 0.5. The callback lies past A's end, so it is what stretches the
  // duration to 2.
  s.Append(Slot("A", 1.0f, 1.0f)).Insert(0.25f, Slot("B", 1.0f, 0.25f)).InsertCallback(2.0f, Note("late"));
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  Step(0.25f);
  EXPECT_EQ(slots["B"], 0.0f);
  Step(0.25f);
  EXPECT_FLOAT_EQ(slots["B"], 1.0f);
  Step(0.5f, 3);
  EXPECT_EQ(events, (std::vector<std::string>{"A start", "B start", "B end", "A end", "late"}));
}

TEST_F(SequenceTest, RestartLoopsReplayChildrenAndCallbacks) {
  Sequence s = tweens.NewSequence();
  s.Append(Slot("A", 1.0f, 0.5f)).AppendCallback(Note("cb"));
  // Each loop lasts 0.5 s. The callback at its end fires in every loop, but the sequence's own
  // completion comes once, after the third.
  s.SetLoops(3, LoopType::Restart);
  s.OnComplete(Note("seq end"));
  Step(0.25f, 3);  // 0.75: second loop, halfway through A again
  EXPECT_FLOAT_EQ(slots["A"], 0.5f);
  Step(0.25f, 3);
  EXPECT_EQ(events, (std::vector<std::string>{"A start", "A end", "cb", "A start", "A end", "cb",
                                              "A start", "A end", "cb", "seq end"}));
}

TEST_F(SequenceTest, YoyoLoopsPlayTheTimeLineBackAgain) {
  Sequence s = tweens.NewSequence();
  s.Append(Slot("A", 1.0f, 0.5f)).Append(Slot("B", 1.0f, 0.5f));
  // One pass lasts 1 s, so in the second loop the position on the time line is 2 minus the elapsed
  // time: 1.75 s is position 0.25, before B and halfway through A.
  s.SetLoops(2, LoopType::Yoyo);
  Step(0.25f, 3);  // 0.75 into the forward run
  EXPECT_FLOAT_EQ(slots["A"], 1.0f);
  EXPECT_FLOAT_EQ(slots["B"], 0.5f);
  Step(0.25f, 2);  // 1.25: 0.75 on the way back
  EXPECT_FLOAT_EQ(slots["B"], 0.5f);
  Step(0.25f, 2);  // 1.75: 0.25 on the way back
  EXPECT_FLOAT_EQ(slots["B"], 0.0f);
  EXPECT_FLOAT_EQ(slots["A"], 0.5f);
  Step(0.25f);
  EXPECT_EQ(slots["A"], 0.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, RewindPutsEveryChildBackAndRestartReplays) {
  value = 1.0f;
  Sequence s = tweens.NewSequence();
  s.Append(Float(3.0f, 0.5f)).Append(Float(9.0f, 0.5f));
  // Without this the sequence would be dropped on completion, leaving nothing to rewind or
  // restart.
  s.SetAutoKill(false);
  Step(0.5f, 2);
  EXPECT_EQ(value, 9.0f);
  // The second child started from 3, so putting its start back last would leave 3 instead of 1.
  // Rewinding also pauses, as the step after it shows; Restart both rewinds and plays.
  s.Rewind();
  EXPECT_EQ(value, 1.0f);  // both children rewound, the first one's start wins
  Step(0.5f);
  EXPECT_EQ(value, 1.0f);
  s.Restart();
  Step(0.5f, 2);
  EXPECT_EQ(value, 9.0f);
}

TEST_F(SequenceTest, KilledFromItsOwnCallbackStopsAtOnce) {
  Sequence s = tweens.NewSequence();
  // The 2 s frame reaches past B's end, so B would run in the same pass if the kill took effect
  // only afterwards.
  s.Append(Slot("A", 1.0f, 0.5f)).AppendCallback([&] { s.Kill(); }).Append(Slot("B", 1.0f, 0.5f));
  Step(2.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"A start", "A end"}));
  EXPECT_EQ(slots["B"], 0.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, SequenceEndsQuietlyWhenAChildsTargetIsDestroyed) {
  GameObject* box = engine.CreateObject("Box");
  Sequence s = tweens.NewSequence();
  // The box is the scale tween's target. When it goes, the child ends, and the sequence ends with
  // it without reaching its callback or its completion.
  s.Append(tweens.Scale(box->transform(), 2.0f, 1.0f)).AppendCallback(Note("cb"));
  s.OnComplete(Note("seq end"));
  Step(0.25f);
  engine.Destroy(box);
  Step(0.25f, 4);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, RefusesStartedTweensSecondParentsAndLateAppends) {
  LogCapture cap;
  Tween running = Float(1.0f, 1.0f);
  Step(0.25f);
  Sequence s = tweens.NewSequence();
  // The tween has already advanced by a frame, so it is refused and carries on outside the
  // sequence.
  s.Append(running);
  EXPECT_TRUE(cap.Contains("Append refused: the tween has already started"));
  EXPECT_FALSE(running.InSequence());

  Tween fresh = Float(1.0f, 1.0f);
  s.Append(fresh);
  Sequence other = tweens.NewSequence();
  other.Join(fresh);
  EXPECT_TRUE(cap.Contains("Join refused: the tween already belongs to a sequence"));
  fresh.Pause();  // children follow their sequence
  EXPECT_TRUE(fresh.IsPlaying());

  // The first advance closes the sequence to further additions.
  Step(0.25f);
  s.AppendInterval(1.0f);
  EXPECT_TRUE(cap.Contains("AppendInterval refused: the sequence has already started"));
  // Just the one accepted child counts; neither the refused tween nor the refused interval adds to
  // the length.
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
}

TEST_F(SequenceTest, UnscaledSequenceRunsWhilePaused) {
  Sequence s = tweens.NewSequence();
  s.AppendInterval(0.5f).AppendCallback(Note("cb"));
  // Puts the sequence on unscaled time, so the zero time scale below does not stop it. Thirty
  // frames of 1/60 s then just reach the callback at 0.5 s.
  s.SetUpdate(true);
  engine.time().timeScale = 0.0f;
  Step(1.0f / 60.0f, 30);
  EXPECT_EQ(events, (std::vector<std::string>{"cb"}));
}

TEST_F(SequenceTest, GiftBoxStyleLoopRebuildsItselfFromCompletion) {
  // Bounce, wait, then after a short unscaled pause build the same sequence again.
  GameObject* box = engine.CreateObject("Gift");
  int rounds = 0;
  // A std::function, so that the lambda can refer to itself and hand itself to DelayedCall. It is
  // captured by reference and must stay in scope while a call is pending.
  std::function<void()> play = [&] {
    Sequence s = tweens.NewSequence();
    s.Append(tweens.LocalMove(box->transform(), glm::vec3(0, 20, 0), 0.25f).SetEase(Ease::Linear))
        .Join(tweens.Scale(box->transform(), 1.15f, 0.25f).SetLoops(2, LoopType::Yoyo))
        .Append(tweens.ShakeRotation(box->transform(), 1.0f, glm::vec3(10.0f), 15, 120, false)
                    .SetLoops(2, LoopType::Yoyo))
        .AppendInterval(0.2f);
    // The sequence and both delayed calls carry the box as target, which lets the single Kill(box)
    // below stop the cycle at any stage.
    s.SetTarget(box).OnComplete([&] {
      ++rounds;
      tweens.DelayedCall(0.1f, [&] { box->transform().localPosition = glm::vec3(0); }, true)
          .SetTarget(box);
      tweens.DelayedCall(0.2f, play, true).SetTarget(box);
    });
  };
  play();
  // A round is 2.7 s (0.5 bounce, 2 s shake, 0.2 wait), then 0.2 s until the next one.
  Step(0.05f, 100);
  // At 5 s the second round, begun at 2.9, is still running; it ends at 5.6, within the next 20
  // frames.
  EXPECT_EQ(rounds, 1);
  EXPECT_EQ(box->transform().localScale, glm::vec3(1.0f));  // the yoyo brought it back
  Step(0.05f, 20);
  EXPECT_EQ(rounds, 2);
  // Killing by target also removes the pending rebuild, so another 5 s adds no round.
  tweens.Kill(box);
  engine.Destroy(box);
  Step(0.05f, 100);
  EXPECT_EQ(rounds, 2);
}

}  // namespace
}  // namespace brim
