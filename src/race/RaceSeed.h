#pragma once
// The seed each race draws its computer drivers' skills and temperaments from. Fixed
// (--seed N), the first race uses N and every later race of the run N + 1, N + 2, ...; else
// each race gets a fresh one. The race report prints the seed a race used, so any race can
// be played again exactly.
#include <cstdint>
#include <optional>

#include "platform/engine/Engine.h"

namespace brim {

class RaceSeed : public EngineSystem {
 public:
  explicit RaceSeed(Engine&) {}
  void Fix(std::uint32_t seed) {
    fixed_ = seed;
    drawn_ = 0;
  }
  bool fixed() const { return fixed_.has_value(); }
  // The seed for the race starting now.
  std::uint32_t Next();

 private:
  std::optional<std::uint32_t> fixed_;
  std::uint32_t drawn_ = 0;
};

}  // namespace brim
