// The rescue on the shipped race scene, driven with held keys: refused outside the race, at
// speed and while paused; a stopped or overturned car goes back to its last checkpoint behind
// the fade, upright and facing along the road, and races on from there.
#include "race/CarRescue.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "app/App.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "profile/PrefKeys.h"
#include "profile/Profile.h"
#include "race/CheckPoint.h"
#include "race/GamePlayController.h"
#include "race/LapSystem.h"
#include "race/LevelController.h"
#include "race/PauseManager.h"
#include "race/VehiclePosition.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

struct Rescue : ::testing::Test {
  TestWorld w;
  Engine& e = w.engine();
  CarRescue* rescue = nullptr;

  void SetUp() override {
    RegisterGameComponents();
    RegisterGameScenes(e);
    setInititialValue(w.prefs());
    w.prefs().SetInt(PrefKeys::PrefTutorial, 1);
    w.prefs().SetString(PrefKeys::PrefSettingsInGameDialogues, "Off");
    w.prefs().SetInt(PrefKeys::PrefLevel, 2);  // a circuit
    ASSERT_TRUE(e.LoadSceneNow(2));
    w.Frames(1);
    // The drives below only hold the throttle, and opponents that overtake would push the
    // car off its run between checkpoints, or pile into it once it stops: the rescue is the
    // player's alone, so the field stays off the road.
    ASSERT_TRUE(LevelController::Instance && LevelController::Instance->levelModel);
    for (const Ref<GameObject>& ai : LevelController::Instance->levelModel->aiCars)
      if (GameObject* o = ai.get()) o->SetActive(false);
    rescue = e.FindObjectOfType<CarRescue>();
    ASSERT_NE(rescue, nullptr);
  }
  void StartRace() {
    ASSERT_TRUE(GamePlayController::Instance);
    GamePlayController::Instance->StartBtn();
    ASSERT_TRUE(e.RunUntil([] { return LevelController::Instance && LevelController::Instance->isRacing(); }, 20.0f));
  }
  void Tap(Key k) {
    e.input().SetKey(k, true);
    w.Frames(1);
    e.input().SetKey(k, false);
    w.Frames(1);
  }
  CarController* car() { return CarController::Player(e); }
  LapSystem* laps() { return car()->gameObject()->GetComponentInParent<LapSystem>(); }
  GameObject* Checkpoint(int k) {
    for (GameObject* o : e.FindGameObjectsWithTag("Checkpoint"))
      if (o->name == "Checkpoint" && o->GetComponent<CheckPoint>()->index == k) return o;
    return nullptr;
  }
  // Drives with the throttle held until the lap counter expects checkpoint `next`.
  void DriveUntilNext(int next) {
    e.input().SetKey(Key::Up, true);
    ASSERT_TRUE(e.RunUntil([&] { return laps()->nextCheckpoint >= next; }, 40.0f)) << w.log().Dump();
    e.input().SetKey(Key::Up, false);
  }
  void BrakeToAStop() {
    e.input().SetKey(Key::Down, true);
    ASSERT_TRUE(e.RunUntil([&] { return car()->currentSpeed() < 3.0f; }, 20.0f));
    e.input().SetKey(Key::Down, false);
  }
  // Moves the car off the line the way a crash would leave it.
  void Dump(glm::vec3 offset, glm::quat turn) {
    Rigidbody* rb = car()->rigidbody();
    rb->Teleport(rb->transform().position() + offset, rb->transform().rotation() * turn, true);
  }
  void ExpectBackAt(int k) {
    GameObject* cp = Checkpoint(k);
    ASSERT_NE(cp, nullptr);
    const Transform& t = car()->transform();
    const glm::vec3 d = t.position() - cp->transform().position();
    EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 1.0f);
    EXPECT_GT(glm::dot(t.forward(), cp->transform().forward()), 0.95f);
    EXPECT_FALSE(CarRescue::Overturned(t.rotation(), 30.0f));
  }
  float fade() { return rescue->fade->color.a; }
};

TEST_F(Rescue, OnlyWhileTheRaceRunsAndNeverAtSpeedOrWhilePaused) {
  Tap(Key::R);  // in the lobby
  EXPECT_FALSE(rescue->rescuing());
  EXPECT_TRUE(w.log().Contains("No rescue: the race is not running"));

  StartRace();
  DriveUntilNext(2);
  ASSERT_GT(car()->currentSpeed(), 20.0f);
  Tap(Key::R);
  EXPECT_FALSE(rescue->rescuing());
  EXPECT_TRUE(w.log().Contains("No rescue: the car is moving"));

  BrakeToAStop();
  PauseManager* pm = e.FindObjectOfType<PauseManager>();
  pm->Pause();
  Tap(Key::R);
  EXPECT_FALSE(rescue->rescuing());
  EXPECT_TRUE(w.log().Contains("No rescue: the game is paused"));
  pm->Resume();
  w.Frames(1);

  // Flipped and still sliding: overturned is reason enough.
  Dump({0.0f, 1.5f, 0.0f}, glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)));
  car()->rigidbody()->SetVelocity(car()->transform().forward() * -15.0f);
  EXPECT_EQ(rescue->WhyNot(), "");
}

TEST_F(Rescue, AStoppedCarOffTheRoadGoesBackToItsLastCheckpointBehindTheFade) {
  StartRace();
  DriveUntilNext(2);
  BrakeToAStop();
  const int next = laps()->nextCheckpoint;
  // Nose into the wall, off the line.
  Dump({4.0f, 0.0f, 0.0f}, glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)));
  w.Run(0.5f);

  Tap(Key::R);
  ASSERT_TRUE(rescue->rescuing()) << w.log().Dump();
  // The car moves only once the screen is black, and the picture comes back after.
  glm::vec3 was = car()->transform().position();
  float alphaAtMove = -1.0f, peak = 0.0f;
  while (rescue->rescuing()) {
    w.Frames(1);
    peak = std::max(peak, fade());
    const glm::vec3 now = car()->transform().position();
    if (alphaAtMove < 0.0f && glm::length(now - was) > 2.0f) alphaAtMove = fade();
    was = now;
  }
  EXPECT_FLOAT_EQ(alphaAtMove, 1.0f);
  EXPECT_FLOAT_EQ(peak, 1.0f);
  EXPECT_FLOAT_EQ(fade(), 0.0f);
  ExpectBackAt(next - 1);
  EXPECT_EQ(laps()->nextCheckpoint, next);
  EXPECT_EQ(laps()->currentLap, 0);

  // It races on from there: the next checkpoint counts, and nothing says the way is wrong.
  w.Run(0.5f);
  DriveUntilNext(next + 1);
  EXPECT_FALSE(car()->gameObject()->GetComponentInParent<VehiclePosition>()->isMovingInWrongDirection);
  EXPECT_EQ(e.Find("Wrong Way")->GetComponent<Text>()->text(), "");
}

TEST_F(Rescue, AnOverturnedCarShowsTheButtonAndThePadsYRightsIt) {
  StartRace();
  DriveUntilNext(1);
  BrakeToAStop();
  Dump({0.0f, 1.5f, 0.0f}, glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)));
  w.Run(1.0f);
  ASSERT_TRUE(CarRescue::Overturned(car()->transform().rotation(), 60.0f));
  EXPECT_FALSE(rescue->hint->activeSelf());
  w.Run(1.5f);
  EXPECT_TRUE(rescue->hint->activeSelf());

  e.input().SetPadConnected(true);
  e.input().SetPadButton(PadButton::North, true);
  w.Frames(1);
  e.input().SetPadButton(PadButton::North, false);
  EXPECT_TRUE(rescue->rescuing());
  EXPECT_FALSE(rescue->hint->activeSelf());
  w.Run(1.0f);
  EXPECT_FALSE(rescue->rescuing());
  ExpectBackAt(0);
  EXPECT_LT(car()->currentSpeed(), 5.0f);
}

TEST_F(Rescue, BeforeTheFirstCheckpointTheButtonPutsTheCarBackOnItsStart) {
  StartRace();
  ASSERT_EQ(laps()->nextCheckpoint, 0);
  Dump({2.0f, 1.5f, 0.0f}, glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)));
  w.Run(2.5f);
  ASSERT_TRUE(rescue->hint->activeSelf());
  rescue->hint->GetComponent<Button>()->Press();  // a click or a tap on RESCUE
  ASSERT_TRUE(rescue->rescuing()) << w.log().Dump();
  w.Run(1.0f);
  const Transform& spawn = LevelController::Instance->levelModel->playerSpawnPoint->transform();
  const glm::vec3 d = car()->transform().position() - spawn.position();
  EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 1.0f);
  EXPECT_GT(glm::dot(car()->transform().forward(), spawn.forward()), 0.95f);
  EXPECT_TRUE(w.log().Contains("back on the road at the start"));
}

TEST_F(Rescue, TheButtonComesUpForACarPinnedToAWallAndGoesOnceItMoves) {
  StartRace();
  DriveUntilNext(1);
  BrakeToAStop();
  Dump({0.0f, 0.0f, 0.0f}, glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)));
  e.input().SetKey(Key::Up, true);  // across the road and into the wall, and on pushing
  w.Run(1.0f);
  EXPECT_FALSE(rescue->hint->activeSelf());
  w.Run(4.0f);
  ASSERT_LT(car()->currentSpeed(), 10.0f);
  EXPECT_TRUE(rescue->hint->activeSelf());
  e.input().SetKey(Key::Up, false);
  w.Run(0.5f);
  EXPECT_TRUE(rescue->hint->activeSelf());  // letting go of the throttle leaves it up

  e.input().SetKey(Key::Down, true);  // backing away from the wall
  ASSERT_TRUE(e.RunUntil([&] { return car()->currentSpeed() > 12.0f; }, 5.0f));
  e.input().SetKey(Key::Down, false);
  w.Frames(1);
  EXPECT_FALSE(rescue->hint->activeSelf());
  EXPECT_FALSE(rescue->rescuing());
}

}  // namespace
}  // namespace brim
