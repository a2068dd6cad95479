#pragma once
// A sequence: child tweens and callbacks placed on one time line, driven as one tween.
// Moving the sequence steps through every child start and end it passes, so children and
// callbacks fire in time order even when one frame covers several of them, and a child
// reads its start value only when its turn comes (after the children before it ended).
// Children appended to a sequence belong to it: their own play state, time base and
// target lookups no longer apply.
#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/TweenCore.h"

namespace brim {

class SequenceCore : public TweenCore {
 public:
  struct Item {
    double at = 0.0;
    std::shared_ptr<TweenCore> core;
  };

  SequenceCore() { ease = Ease::Linear; }

  double CycleDuration() const override { return end_; }
  // A sequence ends quietly as soon as the target of any of its children is gone: its
  // callbacks usually reach the same objects.
  bool Alive() const override;

  // Each returns null on success, else why the child was refused.
  const char* Append(std::shared_ptr<TweenCore> child);
  const char* Join(std::shared_ptr<TweenCore> child);
  const char* Insert(double at, std::shared_ptr<TweenCore> child);
  const char* AppendInterval(double seconds);
  const char* AppendCallback(std::function<void()> fn);
  const char* InsertCallback(double at, std::function<void()> fn);

  const std::vector<Item>& items() const { return items_; }

 protected:
  void Render(double pos, bool fire) override;

 private:
  const char* Check(const std::shared_ptr<TweenCore>& child) const;
  const char* Place(double at, std::shared_ptr<TweenCore> child);
  void MoveInner(double target, bool fire);
  void ResetChildren();

  std::vector<Item> items_;
  double end_ = 0.0;
  double lastStart_ = 0.0;
  long cycle_ = 0;
  double inner_ = 0.0;
};

}  // namespace brim
