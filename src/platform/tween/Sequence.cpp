/*
 * Forwards building calls to the sequence core through a weak pointer, so a handle does not keep a
 * finished sequence alive. Each call locks the pointer for its own duration and passes the outcome
 * to Report, where null means success and a text is logged as the reason. Report returns the
 * handle either way, so a chain carries on after a refused step.
 */
#include "platform/tween/Sequence.h"

#include "platform/engine/Log.h"

namespace brim {

Sequence& Sequence::Report(const char* why, const char* what) {
  if (why) Log::Warning("Sequence: {} refused: {}", what, why);
  return *this;
}

Sequence& Sequence::Append(const Tween& t) {
  auto s = seq_.lock();
  return Report(s ? s->Append(t.core()) : "the sequence is not alive", "Append");
}

Sequence& Sequence::Join(const Tween& t) {
  auto s = seq_.lock();
  return Report(s ? s->Join(t.core()) : "the sequence is not alive", "Join");
}

Sequence& Sequence::Insert(float at, const Tween& t) {
  auto s = seq_.lock();
  return Report(s ? s->Insert(at, t.core()) : "the sequence is not alive", "Insert");
}

Sequence& Sequence::AppendInterval(float seconds) {
  auto s = seq_.lock();
  return Report(s ? s->AppendInterval(seconds) : "the sequence is not alive", "AppendInterval");
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  auto s = seq_.lock();
  return Report(s ? s->AppendCallback(std::move(fn)) : "the sequence is not alive",
                "AppendCallback");
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  auto s = seq_.lock();
  return Report(s ? s->InsertCallback(at, std::move(fn)) : "the sequence is not alive",
                "InsertCallback");
}

}  // namespace brim
