// Every scene of the game's scene table has its file, and that file loads without an error.
#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/engine/Engine.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

TEST(SceneTable, EveryRegisteredSceneFileExistsAndLoads) {
  TestWorld w;
  RegisterGameComponents();
  RegisterGameScenes(w.engine());
  ASSERT_FALSE(w.engine().sceneTable().empty());
  const auto table = w.engine().sceneTable();
  for (const SceneEntry& e : table) {
    SCOPED_TRACE(e.name + " -> " + e.file);
    w.log().Clear();
    EXPECT_TRUE(w.engine().LoadSceneNow(e.name)) << w.log().Dump();
    EXPECT_FALSE(w.log().Contains(LogLevel::Error, "")) << w.log().Dump();
  }
}

}  // namespace
}  // namespace brim
