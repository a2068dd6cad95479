/*
 * Lays child tweens on one time line and, when rendered, brings each child to its own local time.
 * Tweens and callbacks enter through Place, where end_ is the length so far and lastStart_ the
 * slot that Join reuses. Render turns a position into a cycle and an eased target, then MoveInner
 * walks inner_ there in steps. Building has to be finished before the start, since children are
 * refused once captured is set.
 */
#include "platform/tween/SequenceCore.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace brim {

bool SequenceCore::Alive() const {
  if (!TargetAlive()) return false;
  // A killed child is passed over, so losing its target does not end the sequence.
  for (const Item& it : items_)
    if (!it.core->killed && !it.core->Alive()) return false;
  return true;
}

const char* SequenceCore::Check(const std::shared_ptr<TweenCore>& child) const {
  if (killed) return "the sequence was killed";
  if (captured) return "the sequence has already started";
  if (!child) return "the tween is not alive";
  if (child->killed) return "the tween was killed";
  if (child.get() == this) return "a sequence cannot hold itself";
  if (child->parent) return "the tween already belongs to a sequence";
  if (child->started || child->time > 0.0) return "the tween has already started";
  // Walks up the chain of parents, since a loop of sequences would make them own and drive each
  // other without end.
  for (const SequenceCore* p = parent; p; p = p->parent)
    if (p == child.get()) return "a sequence cannot hold one of its parents";
  return nullptr;
}

const char* SequenceCore::Place(double at, std::shared_ptr<TweenCore> child) {
  // Checked before anything is written, so a refused child stays as it was.
  if (const char* why = Check(child)) return why;
  if (child->loops < 0) child->loops = 1;  // an endless child would never let the next one in
  child->parent = this;
  child->playing = true;
  at = std::max(at, 0.0);
  // With end_ at 1.0, inserting a 0.2 s child at 0.5 leaves end_ at 1.0; the next Join then starts
  // at 0.5 and the next Append at 1.0.
  lastStart_ = at;
  end_ = std::max(end_, at + child->FullDuration());
  items_.push_back({at, std::move(child)});
  return nullptr;
}

const char* SequenceCore::Append(std::shared_ptr<TweenCore> child) { return Place(end_, std::move(child)); }

const char* SequenceCore::Join(std::shared_ptr<TweenCore> child) {
  return Place(lastStart_, std::move(child));
}

const char* SequenceCore::Insert(double at, std::shared_ptr<TweenCore> child) {
  return Place(at, std::move(child));
}

const char* SequenceCore::AppendInterval(double seconds) {
  if (killed) return "the sequence was killed";
  if (captured) return "the sequence has already started";
  // An interval adds no item, only room: from end_ = 1.0, 0.2 s moves end_ to 1.2, while a Join
  // after it still starts at 1.0.
  lastStart_ = end_;
  end_ += std::max(seconds, 0.0);
  return nullptr;
}

const char* SequenceCore::AppendCallback(std::function<void()> fn) {
  return InsertCallback(end_, std::move(fn));
}

const char* SequenceCore::InsertCallback(double at, std::function<void()> fn) {
  auto c = std::make_shared<TweenCore>();
  c->ease = Ease::Linear;
  c->onComplete = std::move(fn);
  return Place(at, std::move(c));
}

void SequenceCore::ResetChildren() {
  // Last child first, so where two children drive the same value the earlier one has the final
  // word.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) it->core->ResetTo(0.0);
  inner_ = 0.0;
}

void SequenceCore::Render(double pos, bool fire) {
  long cycle;
  double progress;
  Split(pos, cycle, progress);
  // The ease bends time for the whole line. Back curves leave 0..1, hence the clamp: with end_ =
  // 2, InBack at 0.2 gives about -0.09, which becomes 0.
  const double target =
      std::clamp(end_ * static_cast<double>(Easing::Evaluate(ease, static_cast<float>(progress))),
                 0.0, end_);
  const unsigned gen = generation;
  if (cycle > cycle_) {
    // Plays out each cycle that was passed before heading for the target, so a long frame skips no
    // child. Yoyo runs odd cycles back to 0; Restart rewinds the children and inner_ instead.
    for (long c = cycle_; c < cycle; ++c) {
      const bool forwardCycle = !(loopType == LoopType::Yoyo && (c % 2) == 1);
      MoveInner(forwardCycle ? end_ : 0.0, fire);
      if (Interrupted(gen)) return;
      if (loopType == LoopType::Restart) ResetChildren();
      cycle_ = c + 1;
    }
  } else if (cycle < cycle_) {
    // Going back over loop boundaries (rewind, backwards play): land on the spot quietly.
    ResetChildren();
    cycle_ = cycle;
    fire = false;
  }
  MoveInner(target, fire);
}

void SequenceCore::MoveInner(double target, bool fire) {
  const bool forward = target >= inner_;
  // Stops at child starts and ends strictly between here and the target. For children at 0..0.5
  // and 0.5..1.0, a move from 0 to 0.8 stops at 0.5, then 0.8, so the first ends before the second
  // advances.
  std::vector<double> marks;
  for (const Item& it : items_) {
    for (double b : {it.at, it.at + it.core->FullDuration()}) {
      const bool between = forward ? (b > inner_ + kEpsilon && b < target - kEpsilon)
                                   : (b < inner_ - kEpsilon && b > target + kEpsilon);
      if (between) marks.push_back(b);
    }
  }
  if (forward)
    std::sort(marks.begin(), marks.end());
  else
    std::sort(marks.begin(), marks.end(), std::greater<double>());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  marks.push_back(target);

  const unsigned gen = generation;
  for (double b : marks) {
    if (forward) {
      for (size_t i = 0; i < items_.size(); ++i) {
        TweenCore& c = *items_[i].core;
        if (c.killed || c.completed || b + kEpsilon < items_[i].at) continue;
        const double local = std::clamp(b - items_[i].at, 0.0, c.FullDuration());
        // The started test matters at local time 0: a child that has not begun also has time 0,
        // and must still get its SetTime.
        if (c.started && c.time >= local) continue;
        c.SetTime(local, fire);
        if (Interrupted(gen)) return;
      }
    } else {
      for (size_t i = items_.size(); i-- > 0;) {
        TweenCore& c = *items_[i].core;
        if (c.killed) continue;
        const double local = std::clamp(b - items_[i].at, 0.0, c.FullDuration());
        // A child back at its start is reset even when its time already equals local, as with a
        // zero-length one, so that it can run again on the next forward pass.
        const bool rearm = b <= items_[i].at + kEpsilon && (c.started || c.completed);
        if (c.time > local + kEpsilon || rearm) c.ResetTo(local);
      }
    }
    inner_ = b;
  }
}

}  // namespace brim
