/*
 * Counts up from a fixed seed, else asks the system's random device.
 */
#include "race/RaceSeed.h"

#include <random>

namespace brim {

std::uint32_t RaceSeed::Next() {
  if (fixed_) return *fixed_ + drawn_++;
  std::random_device rd;
  return rd();
}

}  // namespace brim
