// The small decorative behaviours: their motion on game time, what a pause (time scale 0)
// stops and what it does not, and the mini-map camera following the race's player car.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "presentation/ContinuousRotation.h"
#include "presentation/Player.h"
#include "presentation/TextureOffsetChanger.h"
#include "race/miniCameraScript.h"
#include "race/GamePlayController.h"
#include "race/GamePlayModel.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// Default tolerance for positions, directions and texture offsets. Angles in degrees get looser
// ones of their own, 0.01 or 0.05.
constexpr float kTol = 1e-3f;

// Yaw, then pitch, then roll: the transform's own order.
glm::quat Euler(float pitch, float yaw, float roll) {
  // A quaternion product applies its rightmost factor first. A vector is therefore rolled, then
  // pitched, then yawed about the world's up axis. Swapping factors would tilt the car about the
  // wrong axes in the sloped mini-map case.
  return glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(roll), glm::vec3(0, 0, 1));
}

// Compares axis by axis, so `tol` bounds each component and not the distance, and a failure names
// the axis that is off.
void ExpectVec(glm::vec3 got, glm::vec3 want, float tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// --- defaults ---

TEST(Decorative, DefaultsAreTheAuthoredOnes) {
  // The components are built bare, without an object or an engine, so these are the values their
  // own construction gives. No arithmetic has touched them, which is why exact comparison works.
  ContinuousRotation spin;
  EXPECT_EQ(spin.rotationSpeed, 90.0f);
  TextureOffsetChanger scroll;
  EXPECT_EQ(scroll.scrollSpeedX, 0.1f);
  EXPECT_EQ(scroll.scrollSpeedY, 0.1f);
  Player player;
  EXPECT_EQ(player.movementSpeed, 10.0f);
  EXPECT_EQ(player.turningSpeed, 60.0f);
}

// --- spinner ---

struct Spinner : ::testing::Test {
  TestWorld w;
  RectTransform* rt = nullptr;
  ContinuousRotation* spin = nullptr;
  void SetUp() override {
    // The rect is added before the spinner because the spinner takes its rect when it is created.
    // In the other order it would find none and log the warning that SpinnerAlone expects.
    GameObject* canvas = w.Create("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* o = w.Create("Spinner", canvas);
    rt = o->AddComponent<RectTransform>();
    spin = o->AddComponent<ContinuousRotation>();
  }
};

TEST_F(Spinner, TurnsItsOwnRectClockwiseOnGameTime) {
  EXPECT_EQ(spin->rectTransform.get(), rt) << "taken at creation";
  w.Run(0.5f);
  // 90 degrees a second for 0.5 s gives 45, with a negative sign. The next step adds 180 × 0.25 =
  // 45 more at the new speed.
  EXPECT_NEAR(rt->rotationZ(), -45.0f, 0.01f) << "negative z is clockwise on screen";
  spin->rotationSpeed = 180.0f;
  w.Run(0.25f);
  EXPECT_NEAR(rt->rotationZ(), -90.0f, 0.01f);
  w.engine().time().timeScale = 0.5f;
  // Run counts real seconds and the spinner counts game time. Half a second at scale 0.5 is 0.25 s
  // of game time, so 180 × 0.25 = 45 degrees bring -90 to -135.
  w.Run(0.5f);
  EXPECT_NEAR(rt->rotationZ(), -135.0f, 0.05f);
}

TEST_F(Spinner, TurnsAnotherRectWhenTheSceneNamesOne) {
  GameObject* other = w.Create("Other", rt->gameObject()->parent());
  auto* otherRt = other->AddComponent<RectTransform>();
  // A spinner otherwise looks for its own rect as soon as it is added, and "Named" has none.
  // Inside the batch the rect can be assigned before that look-up takes place.
  w.engine().BeginBatch();
  GameObject* o = w.Create("Named", rt->gameObject()->parent());
  auto* named = o->AddComponent<ContinuousRotation>();
  named->rectTransform = otherRt;
  w.engine().EndBatch();
  w.Run(1.0f);
  EXPECT_NEAR(otherRt->rotationZ(), -90.0f, 0.01f);
}

TEST(SpinnerAlone, WithoutARectItSaysSoAndDoesNothing) {
  TestWorld w;
  GameObject* o = w.Create("Bare");
  o->AddComponent<ContinuousRotation>();
  // Checked before any frame has run, so the warning has to come from adding the component and not
  // from its first update.
  EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "ContinuousRotation on 'Bare': no RectTransform to turn"));
  w.Run(0.5f);
  // The quaternion constructor takes w first, so this is the identity. Exact equality holds
  // because the rotation is never written.
  EXPECT_EQ(o->transform().localRotation, glm::quat(1, 0, 0, 0));
}

// --- scrolling texture ---

struct Scroller : ::testing::Test {
  TestWorld w;
  GameObject* obj = nullptr;
  MeshRenderer* own = nullptr;
  void SetUp() override {
    obj = w.Create("Water");
    own = obj->AddComponent<MeshRenderer>();
    own->material.texture = "grid";
    // A start away from zero lets the tests tell adding to the authored offset from overwriting
    // it.
    own->material.textureOffset = {0.25f, 0.5f};
  }
};

TEST_F(Scroller, StartsFromTheMaterialOffsetAndAddsSpeedTimesGameTime) {
  auto* scroll = obj->AddComponent<TextureOffsetChanger>();
  scroll->scrollSpeedX = 0.1f;
  scroll->scrollSpeedY = -0.2f;
  // Unlike the spinner, the scroller picks up its own renderer on the first frame, so its fields
  // may still be set after AddComponent.
  w.Frames(1);
  EXPECT_EQ(scroll->objectRenderer.get(), own) << "its own renderer on the first frame";
  // With the frame above this makes 60 frames, one second of game time. The offsets become 0.25 +
  // 0.1 = 0.35 and 0.5 - 0.2 = 0.3.
  w.Frames(59);
  EXPECT_NEAR(own->material.textureOffset.x, 0.35f, kTol);
  EXPECT_NEAR(own->material.textureOffset.y, 0.3f, kTol);
  EXPECT_EQ(own->material.textureOffset, scroll->currentOffset);
  // Ten more seconds at 0.1 add 1.0 to 0.35. A wrapped offset would read 0.35 again.
  w.Run(10.0f);
  EXPECT_NEAR(own->material.textureOffset.x, 1.35f, 0.01f) << "grows without wrapping";
}

TEST_F(Scroller, ScrollsOnlyTheNamedRendererNotOthersOfTheSameLook) {
  GameObject* sign = w.Create("Sign");
  auto* target = sign->AddComponent<MeshRenderer>();
  // Both renderers now have equal materials, and resetting the copy's offset makes the two
  // distinguishable. If the assignment shared one material, the last check on `own` would fail.
  target->material = own->material;
  target->material.textureOffset = {0.0f, 0.0f};
  auto* scroll = obj->AddComponent<TextureOffsetChanger>();
  // Has to be set before the first frame, when a scroller with no renderer named falls back to the
  // one on its own object.
  scroll->objectRenderer = target;
  w.Run(1.0f);
  EXPECT_NEAR(target->material.textureOffset.x, 0.1f, kTol);
  EXPECT_NEAR(target->material.textureOffset.y, 0.1f, kTol);
  EXPECT_EQ(own->material.textureOffset, glm::vec2(0.25f, 0.5f)) << "the object's own material is untouched";
}

TEST(ScrollerAlone, WithoutARendererItWarnsOnceAndKeepsRunning) {
  TestWorld w;
  GameObject* o = w.Create("Bare");
  o->AddComponent<TextureOffsetChanger>();
  // Half a second covers many updates, so a count of exactly one shows that the warning is not
  // repeated per frame.
  w.Run(0.5f);
  EXPECT_EQ(w.log().Count("TextureOffsetChanger on 'Bare': no renderer to scroll"), 1);
}

// --- free-moving player ---

struct Mover : ::testing::Test {
  TestWorld w;
  GameObject* obj = nullptr;
  Player* player = nullptr;
  void SetUp() override {
    obj = w.Create("Free");
    player = obj->AddComponent<Player>();
  }
  float yaw() const { return obj->transform().localEulerAngles().y; }
};

TEST_F(Mover, AxesTurnAndMoveAtTheirSpeeds) {
  // +X is the object's left seen from above, so a right turn is a negative yaw.
  struct Case {
    const char* name;
    Key key;
    float startYaw;
    glm::vec3 pos;
    float yaw;
  };
  // A key is held for one second, so the results are the default speeds themselves: 10 units or 60
  // degrees. Starting at yaw 90 turns the object's +Z onto world +X, which is why "along its own
  // forward" ends at (10, 0, 0).
  const Case cases[] = {
      {"forward", Key::Up, 0.0f, {0, 0, 10}, 0.0f},
      {"backward", Key::S, 0.0f, {0, 0, -10}, 0.0f},
      {"along its own forward", Key::W, 90.0f, {10, 0, 0}, 90.0f},
      {"right turns clockwise", Key::Right, 0.0f, {0, 0, 0}, -60.0f},
      {"left", Key::A, 0.0f, {0, 0, 0}, 60.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one object, so position and yaw are put back before each. Otherwise a case
    // would start where the last one ended.
    obj->transform().localPosition = glm::vec3(0.0f);
    obj->transform().SetLocalEulerAngles({0.0f, c.startYaw, 0.0f});
    w.engine().input().SetKey(c.key, true);
    w.Run(1.0f);
    w.engine().input().SetKey(c.key, false);
    // One frame with the key up lets the release take effect before the next case. It must not
    // move the object either, since the checks come after it.
    w.Frames(1);
    ExpectVec(obj->transform().position(), c.pos, 0.01f);
    EXPECT_NEAR(yaw(), c.yaw, 0.05f);
  }
}

TEST_F(Mover, TurnsBeforeMovingEachFrame) {
  player->turningSpeed = 90.0f;
  w.engine().input().SetKey(Key::Right, true);
  w.engine().input().SetKey(Key::Up, true);
  w.Frames(1, 1.0f / 10.0f);  // one 0.1 s frame: 9 degrees right, then 1 unit
  const float a = glm::radians(9.0f);
  // Turning first points the object 9 degrees right, so one unit forward lands near (-0.156, 0,
  // 0.988). Moving first would give (0, 0, 1), well outside the tolerance.
  ExpectVec(obj->transform().position(), {-std::sin(a), 0.0f, std::cos(a)});
}

// --- time scale 0 ---

// A paused race stops the spinner, the scrolling and the free mover; nothing resumes by
// itself, and all three carry on from where they stood once time runs again.
TEST(Paused, SpinnerScrollerAndMoverStandStill) {
  TestWorld w;
  GameObject* canvas = w.Create("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject* s = w.Create("Spinner", canvas);
  auto* rt = s->AddComponent<RectTransform>();
  s->AddComponent<ContinuousRotation>();
  GameObject* water = w.Create("Water");
  auto* mr = water->AddComponent<MeshRenderer>();
  water->AddComponent<TextureOffsetChanger>();
  GameObject* free = w.Create("Free");
  free->AddComponent<Player>();
  // The keys stay down through the pause, so the mover stands still because time has stopped and
  // not because input has.
  w.engine().input().SetKey(Key::Up, true);
  w.engine().input().SetKey(Key::Right, true);

  w.Run(0.5f);
  const float angle = rt->rotationZ();
  const glm::vec2 offset = mr->material.textureOffset;
  const glm::vec3 pos = free->transform().position();
  const glm::quat rot = free->transform().localRotation;
  // Guards against an empty pass: if nothing had moved before the pause, standing still during it
  // would prove nothing.
  ASSERT_NE(angle, 0.0f);
  ASSERT_NE(offset, glm::vec2(0.0f));

  w.engine().time().timeScale = 0.0f;
  w.Run(2.0f);
  // Compared exactly, because a zero time step must add nothing at all. Even a tiny drift during
  // the pause fails.
  EXPECT_EQ(rt->rotationZ(), angle);
  EXPECT_EQ(mr->material.textureOffset, offset);
  EXPECT_EQ(free->transform().position(), pos);
  EXPECT_EQ(free->transform().localRotation, rot);

  w.engine().time().timeScale = 1.0f;
  w.Run(0.5f);
  // Half a second adds 90 × 0.5 = 45 degrees and 0.1 × 0.5 = 0.05 of offset. Had the two paused
  // seconds been saved up, the spinner would jump a further 180 degrees.
  EXPECT_NEAR(rt->rotationZ(), angle - 45.0f, 0.05f);
  EXPECT_NEAR(mr->material.textureOffset.x, offset.x + 0.05f, kTol);
}

// --- mini-map camera ---

struct MiniMap : ::testing::Test {
  TestWorld w;
  GamePlayModel* model = nullptr;
  GameObject* car = nullptr;
  GameObject* cam = nullptr;

  void SetUp() override {
    // The race driver is held before its first frame: only its instance and model matter here.
    GameObject* driver = w.Create("GamePlay");
    model = driver->AddComponent<GamePlayModel>();
    auto* gpc = driver->AddComponent<GamePlayController>();
    gpc->SetEnabled(false);
    gpc->gamePlayModel = model;
    // The instance is in place with no frame run and the controller disabled. The fixture stops
    // here if that ever changes, since the camera tests need this model to be the current one.
    ASSERT_EQ(GamePlayController::Instance, gpc);
    car = w.Create("PlayerCar");
    model->CurrentPlayerCar = car;
    cam = w.Create("MiniMapCamera");
    cam->AddComponent<Camera>()->orthographic = true;
    cam->transform().localPosition = {0.0f, 60.0f, 0.0f};
    cam->transform().SetLocalEulerAngles({90.0f, 0.0f, 0.0f});  // straight down
    cam->AddComponent<miniCameraScript>();
  }
  void Place(glm::vec3 pos, glm::vec3 euler) {
    car->transform().localPosition = pos;
    car->transform().localRotation = Euler(euler.x, euler.y, euler.z);
  }
  // The car's heading on the ground.
  glm::vec3 Heading() const {
    // The forward vector flattened onto the ground and brought back to length one. It needs a car
    // that is not pointing straight up or down, because the flattened vector would then have no
    // length.
    glm::vec3 f = car->transform().forward();
    return glm::normalize(glm::vec3(f.x, 0.0f, f.z));
  }
};

// Looking straight down, the camera's forward vector is the same at any yaw, so the turn is read
// from its up vector. The car heights 2, -3 and 8 must not change the camera's 60.
TEST_F(MiniMap, SitsAboveTheCarAtItsOwnHeightAndPointsTheCarsWay) {
  struct Case {
    glm::vec3 pos, euler;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{10, 2, -5}, {0, 30, 0}},
      {{-40, -3, 120}, {0, -120, 0}},
      {{5, 8, 5}, {8, 170, -4}},  // tilted on a slope: only the heading carries over
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.euler.y);
    Place(c.pos, c.euler);
    w.Frames(1);
    ExpectVec(cam->transform().position(), {c.pos.x, 60.0f, c.pos.z});
    ExpectVec(cam->transform().forward(), {0, -1, 0});  // still looking straight down
    ExpectVec(cam->transform().up(), Heading());        // the top of the map is the heading
  }
}

TEST_F(MiniMap, KeepsItsOwnPitchAndRoll) {
  cam->transform().SetLocalEulerAngles({60.0f, -45.0f, 0.0f});
  Place({3, 0, 4}, {0, 30, 0});
  w.Frames(1);
  const glm::vec3 h = Heading();
  // At a pitch of 60 degrees the view direction keeps cos 60 = 0.5 of its length along the heading
  // and drops by sin 60, about 0.866. The starting yaw of -45 must be replaced by the car's 30.
  const float c = std::cos(glm::radians(60.0f)), s = std::sin(glm::radians(60.0f));
  ExpectVec(cam->transform().forward(), {h.x * c, -s, h.z * c});
  EXPECT_NEAR(cam->transform().localEulerAngles().z, 0.0f, 0.01f);

  // The same again with a roll: pitch 60 and roll 15 have to survive while yaw 0 becomes the car's
  // 30.
  cam->transform().SetLocalEulerAngles({60.0f, 0.0f, 15.0f});
  w.Frames(1);
  const glm::vec3 e = cam->transform().localEulerAngles();
  EXPECT_NEAR(e.x, 60.0f, 0.01f);
  EXPECT_NEAR(e.y, 30.0f, 0.01f);
  EXPECT_NEAR(e.z, 15.0f, 0.01f);
}

TEST_F(MiniMap, FollowsInTheSameFrameTheCarMoves) {
  // A car made after the camera updates after it too: only following late in the frame
  // keeps up with it.
  car = w.Create("LateCar");
  model->CurrentPlayerCar = car;
  car->AddComponent<Player>();
  // Forward and left together drive a circle at 60 degrees a second, a full turn every 6 s, so
  // both position and heading keep changing through the loop.
  w.engine().input().SetKey(Key::Up, true);
  w.engine().input().SetKey(Key::Left, true);
  for (int i = 0; i < 600; ++i) {  // ten seconds: long enough to show any drift
    w.Frames(1);
    const glm::vec3 p = car->transform().position();
    // A camera one frame late would trail by about 10 / 60 = 0.17 units, far more than the
    // tolerance of 0.001.
    ExpectVec(cam->transform().position(), {p.x, 60.0f, p.z});
  }
  ExpectVec(cam->transform().up(), Heading());
}

TEST_F(MiniMap, StillFollowsWhilePaused) {
  w.engine().time().timeScale = 0.0f;
  Place({25, 0, -7}, {0, 75, 0});  // e.g. placed by a restart during the pause
  // One frame at time scale 0 has to be enough, so the follow cannot depend on game time or ease
  // towards the car by it.
  w.Frames(1);
  ExpectVec(cam->transform().position(), {25, 60, -7});
  ExpectVec(cam->transform().up(), Heading());
}

TEST_F(MiniMap, WithoutAPlayerCarItWaitsAndSaysSoOnce) {
  model->CurrentPlayerCar.reset();
  w.Frames(10);
  EXPECT_EQ(w.log().Count("miniCameraScript on 'MiniMapCamera': there is no player car to follow"), 1);
  ExpectVec(cam->transform().position(), {0, 60, 0});
  // Assigning a car later is all it takes to resume: the next frame places the camera over it,
  // with the camera's own height of 60 still kept.
  model->CurrentPlayerCar = car;
  Place({1, 0, 2}, {0, 0, 0});
  w.Frames(1);
  ExpectVec(cam->transform().position(), {1, 60, 2});
}

}  // namespace
}  // namespace brim
