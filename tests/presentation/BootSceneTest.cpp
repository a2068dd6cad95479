// The boot scene: first run, tutorial done, and a boot that never loads the menu.
#include "menu/MenuWorld.h"
#include "platform/engine/Prefs.h"
#include "presentation/TransitionController.h"
#include "platform/services/LoadingScreen.h"
#include "presentation/LoadingScreenExample.h"

namespace brim::menutest {
namespace {

// Ties a test world to the boot scene for the tests below. The scenes are registered first, then
// `profile` writes its prefs, then scene 0 is loaded. Prefs have to be set before the load because
// the first-run values can already be read when this constructor returns, with no frame run.
struct Boot {
  TestWorld w;
  LoadingScreenExample* boot = nullptr;
  explicit Boot(const std::function<void(Prefs&)>& profile = {}) {
    RegisterScenes(w.engine());
    if (profile) profile(w.prefs());
    EXPECT_TRUE(w.engine().LoadSceneNow(0)) << w.log().Dump();
    boot = w.engine().FindObjectOfType<LoadingScreenExample>();
    EXPECT_NE(boot, nullptr);
  }
  const std::string& scene() { return w.engine().activeScene().name(); }
};

TEST(BootScene, FirstRunInitialisesTheProfileAndOpensTheGarageOnlyMenu) {
  Boot b;
  Prefs& p = b.w.prefs();
  EXPECT_EQ(p.GetInt("credits", 0), 30);
  EXPECT_EQ(p.GetInt("token", 0), 2000);
  EXPECT_EQ(p.GetInt("Xp", -1), 0);
  EXPECT_EQ(p.GetInt("SelectedCarIndex", 0), 2);
  EXPECT_EQ(p.GetString("isAutoSpeed", ""), "Off");
  for (const char* absent : {"storyProgress", "level", "Tutorial", "chapterProgress"}) EXPECT_FALSE(p.HasKey(absent)) << absent;
  EXPECT_EQ(b.boot->SceneName, "UI Garage Only");
  EXPECT_EQ(b.w.engine().screen().sleepTimeout, ScreenSettings::kNeverSleep);
  LoadingScreen* kit = b.boot->loadingScreen.get();
  ASSERT_NE(kit, nullptr);
  // The wait ends between 0.9 s and 0.9 + 0.15 = 1.05 s. The first stop checks that the menu is
  // named but not yet open, the second that it has opened.
  b.w.Run(0.9f);
  // The kit builds the menu unseen during the wait, so the menu opens as the wait ends.
  EXPECT_EQ(b.scene(), "Boot");
  EXPECT_EQ(kit->sceneName(), "UI Garage Only");
  EXPECT_FALSE(kit->loading());
  EXPECT_FALSE(kit->screen->activeSelf());
  b.w.Run(0.15f);
  EXPECT_EQ(b.scene(), "UI Garage Only");
}

TEST(BootScene, TutorialDoneOpensTheFullMenuAndChangesNothing) {
  Boot b([](Prefs& p) {
    p.SetInt("isFirtsPlay", 1);
    p.SetInt("Tutorial", 1);
    p.SetInt("credits", 4321);
  });
  EXPECT_EQ(b.w.prefs().GetInt("credits", 0), 4321);
  // "token" is written on a first run, so its absence here shows that the stored "isFirtsPlay"
  // skipped that set-up. The key's spelling has to match exactly.
  EXPECT_FALSE(b.w.prefs().HasKey("token"));
  EXPECT_EQ(b.boot->SceneName, "UI");
  b.w.Run(1.6f);
  EXPECT_EQ(b.scene(), "UI");
}

TEST(BootScene, WithoutLoadOnStartItStaysAndStillRunsBothCurtains) {
  Boot b;
  // Cleared after the load but before the first frame, which is early enough: the scene is still
  // "Boot" after 13.6 s.
  b.boot->loadOnStart = false;
  TransitionController* tc = b.boot->transitionController.get();
  ASSERT_NE(tc, nullptr);
  b.w.Run(1.1f);
  EXPECT_TRUE(b.w.log().Contains("TransitionForSceneExit"));
  EXPECT_FALSE(b.boot->loadingScreen->loading());
  b.w.Run(11.0f);  // 12.1 s
  EXPECT_FALSE(b.boot->loaded);
  EXPECT_FALSE(tc->isTransitioning) << "the opening curtain is over";
  b.w.Run(1.5f);  // 13.6 s
  EXPECT_TRUE(b.boot->loaded);
  EXPECT_TRUE(tc->isTransitioning) << "the closing curtain has started";
  EXPECT_EQ(b.scene(), "Boot");
}

}  // namespace
}  // namespace brim::menutest
