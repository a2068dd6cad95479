// A canvas that fits its whole reference resolution inside the screen, at any aspect.
#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

TEST(CanvasFit, WholeReferenceFitsAtEveryAspect) {
  struct Case {
    int w, h;
    float scale;
  };
  TestWorld w;
  auto* canvas = w.Create("Canvas")->AddComponent<Canvas>();
  canvas->referenceResolution = {1920, 1080};
  canvas->fitInside = true;
  // The expected scale is the smaller of w/1920 and h/1080. For 1024x768 those are 0.533 and
  // 0.711, so the width decides; for 2560x1080 they are 1.333 and 1, so the height does.
  for (const Case& c : {Case{1920, 1080, 1.0f}, Case{1280, 720, 2.0f / 3.0f}, Case{1024, 768, 1024.0f / 1920.0f},
                        Case{2560, 1080, 1.0f}, Case{720, 1280, 0.375f}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    w.engine().screen().width = c.w;
    w.engine().screen().height = c.h;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale);
    // The small allowance absorbs float rounding where the canvas should measure exactly the
    // reference.
    EXPECT_GE(canvas->size().x + 1e-3f, 1920.0f);
    EXPECT_GE(canvas->size().y + 1e-3f, 1080.0f);
  }
}

}  // namespace
}  // namespace brim
