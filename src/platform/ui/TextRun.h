#pragma once
// A stretch of label text drawn in one style.
#include <string>

#include "platform/engine/Fields.h"

namespace brim {

struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool operator==(const TextRun&) const = default;
};

}  // namespace brim
