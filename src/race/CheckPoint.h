#pragma once
// Marks a trigger volume as a route checkpoint and carries its place along one lap.
#include "platform/engine/Component.h"

namespace brim {

class CheckPoint : public Component {
  BRIM_COMPONENT(CheckPoint)
 public:
  int index = 0;  // zero-based position along one lap

  void Describe(Fields& f) override;
};

}  // namespace brim
