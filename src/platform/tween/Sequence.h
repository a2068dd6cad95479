#pragma once
// Handle to a sequence: tweens and callbacks on one time line, played as one tween.
//
//   Sequence s = tweens.NewSequence();
//   s.Append(tweens.AnchorPosY(box, y + 20, 0.25f).SetEase(Ease::Linear))
//       .Join(tweens.Scale(boxTransform, 1.15f, 0.25f).SetLoops(2, LoopType::Yoyo))
//       .AppendInterval(0.2f)
//       .AppendCallback([this] { OnGiftLoop(); });
//   s.SetTarget(this);
//
// Build it in the frame it is made; a started sequence refuses new children (logged).
// The plain Tween settings (loops, ease over the whole time line, callbacks, controls)
// apply to the sequence as a whole.
#include <functional>
#include <memory>

#include "platform/tween/SequenceCore.h"
#include "platform/tween/Tween.h"

namespace brim {

class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(const std::shared_ptr<SequenceCore>& core) : Tween(core), seq_(core) {}

  // At the current end of the time line.
  Sequence& Append(const Tween& t);
  // At the start of the child (or interval, or callback) added last.
  Sequence& Join(const Tween& t);
  // At `at` seconds from the sequence's start.
  Sequence& Insert(float at, const Tween& t);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float at, std::function<void()> fn);

 private:
  Sequence& Report(const char* why, const char* what);
  std::weak_ptr<SequenceCore> seq_;
};

}  // namespace brim
