/*
 * Assembles a working garage from code, so tests can drive its controllers without loading a
 * scene. SetUp prepares the engine, and Build then installs a generated catalogue, creates the
 * objects, cross-links the stat, tuning and manager controllers and runs the first frames. Prefs
 * have to be written between those two steps, because the garage reads them on its first frame.
 * Each Build replaces the raw pointers the tests use, so a pointer or car reference taken before a
 * second Build must not be kept.
 */
#include "garage/GarageFixture.h"

#include "app/App.h"
#include "menu/UIManager.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/SceneFile.h"
#include "platform/engine/SceneView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "services/PopUpController.h"

namespace brim {

using json = nlohmann::json;

namespace {

// Values and bonuses are indexed by level minus one: top speed level 2 with bonus level 1 gives
// 192 + 20 = 212. Costs are indexed by the level being left, so going from level 1 to 2 costs
// entry 1, which is 100.
json Ladder(std::vector<float> values, std::vector<float> bonus) {
  return {{"valuesPerLevel", values}, {"minValuesPerLevelToAdd", bonus}, {"upgradeCosts", {0, 100, 200, 300, 400}}};
}

// With both anchors and the pivot at zero, x and y offset the widget's zero corner from the
// parent's, and sizeDelta is the plain size. The Select button at 1500, 900 sized 200 by 80 thus
// spans 1500 to 1700 and 900 to 980.
GameObject* Widget(TestWorld& w, const std::string& name, GameObject* parent, float x, float y, float width,
                   float height) {
  GameObject* o = w.Create(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = glm::vec2(0.0f);
  rt->pivot = glm::vec2(0.0f);
  rt->anchoredPosition = {x, y};
  rt->sizeDelta = {width, height};
  return o;
}

// Raycasts are off so that a label lying on a button does not take the pointer from it.
Text* Label(TestWorld& w, const std::string& name, GameObject* parent, const std::string& text = "0") {
  auto* t = Widget(w, name, parent, 0, 0, 100, 40)->AddComponent<Text>();
  t->SetText(text);
  t->raycastTarget = false;
  return t;
}

// Starts empty, so any fill a test reads was written by the controller.
UIImage* Bar(TestWorld& w, const std::string& name, GameObject* parent) {
  auto* img = Widget(w, name, parent, 0, 0, 300, 20)->AddComponent<UIImage>();
  img->type = UIImage::Type::Filled;
  img->SetFillAmount(0.0f);
  img->raycastTarget = false;
  return img;
}

// The names count from 1 while the lists are indexed from 0, so index 3 of the engine titles is
// "Engine kit 4".
std::vector<std::string> Kits(const std::string& screen, const std::string& what) {
  std::vector<std::string> out;
  for (int k = 1; k <= 5; ++k) out.push_back(screen + " " + what + " " + std::to_string(k));
  return out;
}

}  // namespace

// A and B give only an id, so the CarSpec defaults leave them unlocked at cost 0.
std::vector<GarageFixture::CarSpec> GarageFixture::DefaultCars() {
  return {{"A"}, {"B"}, {"C", true, 500, false, 0}, {"D", true, 300, true, 0}};
}

// Only the id, the names made from it and the lock fields differ between cars, so an expected stat
// figure holds for whichever car is selected. Acceleration improves downwards and its bonus is
// subtracted, while braking is flat with no bonus, so a brake upgrade changes its level but not
// its figure.
json GarageFixture::CatalogueJson(const std::vector<CarSpec>& cars) {
  json list = json::array();
  for (const CarSpec& c : cars) {
    list.push_back({{"id", c.id},
                    {"name", "Car " + c.id},
                    {"bodyColor", "#FF8000"},
                    {"physics", {{"massKg", 1400}, {"engineForce", 5000}, {"brakeForce", 6000}, {"grip", 1.2}}},
                    {"data",
                     {{"isLocked", c.locked},
                      {"unlockCost", c.cost},
                      {"unlockedCurrency", c.tokens ? "Tokens" : "Credits"},
                      {"preReqStageToUnlock", c.stage},
                      {"carNameTexture", "carname/" + c.id},
                      {"carDetailText", "About " + c.id},
                      {"topSpeed", Ladder({180, 192, 204, 216, 228}, {20, 25, 30, 35, 40})},
                      {"acceleration", Ladder({4.5f, 4.25f, 4.0f, 3.75f, 3.5f}, {0.5f, 0.8f, 1.1f, 1.4f, 1.7f})},
                      {"handling", Ladder({7.2f, 7.5f, 7.8f, 8.1f, 8.4f}, {0.3f, 0.4f, 0.5f, 0.6f, 0.7f})},
                      {"offRoadCapability", Ladder({6, 6.5f, 7, 7.5f, 8}, {0, 0.2f, 0.4f, 0.6f, 0.8f})},
                      {"braking", Ladder({9.99f, 9.99f, 9.99f, 9.99f, 9.99f}, {0, 0, 0, 0, 0})}}}});
  }
  return {{"cars", list}};
}

// Leaves Build to the test, which may want to write prefs first. The screen size equals that of
// the Garage widget Build creates, and the silent backend records the calls that clicks() counts.
void GarageFixture::SetUp() {
  RegisterGameComponents();
  audio = w.engine().System<AudioSystem>().silent();
  w.engine().screen().width = 1920;
  w.engine().screen().height = 1080;
}

// Runs while w is still alive, since the engine is needed to drop the catalogue Build shared.
void GarageFixture::TearDown() { CarCatalogue::ResetShared(w.engine()); }

// Has to return void, because the ASSERT macros leave the function with a bare return.
void GarageFixture::Build(const std::vector<CarSpec>& cars) {
  // Building again starts a new garage over the same store, as the next menu visit does.
  for (GameObject* o : built_) w.engine().Destroy(o);
  // Gives the destroyed objects a frame to go before their replacements are created under the same
  // names.
  if (!built_.empty()) w.Frames(1);
  built_.clear();
  CarCatalogue::ResetShared(w.engine());
  // The boot scene has run the first-run values; the menu must not write them over a case's store.
  if (!w.prefs().HasKey("isFirtsPlay")) w.prefs().SetInt("isFirtsPlay", 1);
  // Filled locally and moved into the shared slot only after a successful load. It must be there
  // before the frames at the end of Build, when the garage starts.
  CarCatalogue catalogue;
  std::vector<LoadError> errors;
  ASSERT_TRUE(catalogue.LoadJson(CatalogueJson(cars), "cars/test.json", &errors));
  CarCatalogue::SetShared(w.engine(), std::move(catalogue));

  // The refs name children by relative path, so renaming a child means changing its ref too. Click
  // and typing have playOnAwake off and stay quiet until something plays them.
  auto sound = std::make_shared<Prefab>();
  sound->path = "prefabs/SoundManager.json";
  sound->doc = json::parse(R"({"name": "SoundManager",
    "components": [{"type": "SoundManager", "BackgroundMusic": {"ref": "./Music"},
                    "ButtonClickSound": {"ref": "./Click"}, "TypingSound": {"ref": "./Typing"}}],
    "children": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "Music", "loop": true}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": "ButtonClick", "playOnAwake": false}]},
      {"name": "Typing", "components": [{"type": "AudioSource", "clip": "TypingTick", "playOnAwake": false}]}]})");
  // Created once per fixture and kept out of built_, so a second Build does not add another sound
  // manager.
  if (!soundBuilt_) {
    ASSERT_NE(w.engine().Instantiate(sound), nullptr) << w.log().Dump();
  }
  soundBuilt_ = true;

  // The 3D side: a camera 8 m in front of the turntable, one model per car.
  camera = w.Create("Main Camera");
  // Height 0.5 is the middle of the first car's box, which reaches from 0 to 1.
  camera->transform().localPosition = {0, 0.5f, -8};
  camera->AddComponent<Camera>();
  GameObject* table = w.Create("Turntable");
  // built_ takes only the parentless objects: these two, the canvas and the menu. Other widgets
  // and models hang below them, so a new parentless object has to be added here or it outlives the
  // next Build.
  built_ = {camera, table};
  turntable = table->AddComponent<RotateOnDrag>();
  models.clear();
  for (size_t i = 0; i < cars.size(); ++i) {
    GameObject* m = w.Create("Car" + std::to_string(i), table);
    // Each model rests at its own height, car 3 at 0.3, so their positions can be told apart.
    m->transform().localPosition = {0, 0.1f * static_cast<float>(i), 0};
    // A kinematic body is not moved by gravity, so the model stays where it was put.
    m->AddComponent<Rigidbody>()->bodyType = BodyType::Kinematic;
    auto* box = m->AddComponent<BoxCollider>();
    box->size = {2, 1, 4};
    box->center = {0, 0.5f, 0};
    // All models start hidden; showing the selected one is the manager's work.
    m->SetActive(false);
    models.push_back(m);
  }

  GameObject* canvasObj = w.Create("Canvas");
  built_.push_back(canvasObj);
  canvasObj->AddComponent<Canvas>();
  root = Widget(w, "Garage", canvasObj, 0, 0, 1920, 1080);

  GameObject* pop = Widget(w, "PopUp", root, 0, 0, 10, 10);
  auto* popUp = pop->AddComponent<PopUpController>();
  GameObject* blocker = Widget(w, "Blocker", pop, 0, 0, 10, 10);
  // Inactive, so the pop-up starts out closed.
  blocker->SetActive(false);
  popUp->blocker = blocker;
  popUp->popUpText = Label(w, "Message", pop, "");
  popUp->popupTitle = Label(w, "Title", pop, "");

  GameObject* menuObj = w.Create("UIManager");
  built_.push_back(menuObj);
  menu = menuObj->AddComponent<UIManager>();
  menu->career.chaptersNames = {"Harbor", "Neon", "Docklands", "Airport", "Reaper"};

  // Stat bars and the tuning screen.
  ui = root->AddComponent<CarUIController>();
  // Emptied here and refilled in the row loop, so that entry i is the border of car i.
  ui->SelectedButtonBorder.clear();
  details = root->AddComponent<UpgradeTextDetails>();
  manager = root->AddComponent<CarUpgradeManager>();
  GameObject* stats = Widget(w, "Stats", root, 0, 900, 10, 10);
  // Each stat has two bars, the current figure and a preview of an upgrade. The widgets named
  // Stability belong to the off-road stat.
  ui->topSpeedBar = Bar(w, "TopSpeedBar", stats);
  ui->accelerationBar = Bar(w, "AccelerationBar", stats);
  ui->handlingBar = Bar(w, "HandlingBar", stats);
  ui->offRoadCapabilityBar = Bar(w, "StabilityBar", stats);
  ui->brakingBar = Bar(w, "BrakesBar", stats);
  ui->upgradetopSpeedBar = Bar(w, "TopSpeedPreview", stats);
  ui->upgradeaccelerationBar = Bar(w, "AccelerationPreview", stats);
  ui->upgradehandlingBar = Bar(w, "HandlingPreview", stats);
  ui->upgradeoffRoadCapabilityBar = Bar(w, "StabilityPreview", stats);
  ui->upgradebrakingBar = Bar(w, "BrakesPreview", stats);
  ui->topSpeedText = Label(w, "TopSpeed", stats);
  ui->accelerationText = Label(w, "Acceleration", stats);
  ui->handlingText = Label(w, "Handling", stats);
  ui->offRoadCapabilityText = Label(w, "Stability", stats);
  ui->brakingText = Label(w, "Brakes", stats);
  ui->amountToUpgradeTunningText = Label(w, "Amount", stats);
  ui->shownAmountToUpgradeTunningText = Label(w, "AmountShown", stats, "");
  // A screen can describe two stats, as the engine's does with top speed and acceleration, so the
  // second stat's texts share one parent.
  GameObject* second = Widget(w, "Second", stats, 0, 0, 10, 10);
  ui->secondUpgradeTextsObject = second;
  ui->secondAmountToUpgradeTunningText = Label(w, "Amount2", second);
  ui->secondShownAmountToUpgradeTunningText = Label(w, "Amount2Shown", second, "");
  ui->carNameImage = Widget(w, "CarName", root, 0, 0, 10, 10)->AddComponent<UIImage>();
  ui->carDetailsText = Label(w, "CarDetails", root, "");
  ui->upgradeDetailsTexts = details;
  ui->ButtonselectedTextures = "selected";
  ui->ButtonNonselectedTextures = "unselected";
  selectButton = Widget(w, "Select", root, 1500, 900, 200, 80);
  // The image gives the pointer something to hit, as the label on the button ignores raycasts.
  selectButton->AddComponent<UIImage>();
  Label(w, "Label", selectButton, "Select");
  ui->SelectCarButton = selectButton;
  lockOverlay = Widget(w, "Lock", root, 1500, 800, 200, 80);
  ui->lockOverlay = lockOverlay;

  // The car row: 400 wide view, 300 wide buttons.
  GameObject* view = Widget(w, "Row", root, 100, 40, 400, 120);
  view->AddComponent<UIImage>();
  row = view->AddComponent<ScrollRect>();
  GameObject* content = Widget(w, "Content", view, 0, 0, 0, 120);
  auto* layout = content->AddComponent<HorizontalLayoutGroup>();
  // The content starts 0 wide and takes its width from the buttons. Four of them need at least
  // 1200 in a view of 400, so the row has at least 800 to scroll.
  layout->fitContentWidth = true;
  row->content = content->GetComponent<RectTransform>();
  carButtons.clear();
  borders.clear();
  // Button, border, model and catalogue entry share the index i, so these lists must be filled in
  // the same order.
  for (size_t i = 0; i < cars.size(); ++i) {
    GameObject* b = Widget(w, "CarButton" + std::to_string(i), content, 0, 0, 300, 120);
    b->AddComponent<UIImage>();
    b->AddComponent<Button>();
    GameObject* border = Widget(w, "Border", b, 0, 0, 300, 120);
    carButtons.push_back(b);
    borders.push_back(border);
    ui->SelectedButtonBorder.emplace_back(border);
    manager->carsButtonObjects.emplace_back(b);
  }
  // The arrows stand clear of the row, which spans 100 to 500: the left one ends at 90 and the
  // right one starts at 520.
  leftArrow = Widget(w, "Left", root, 40, 40, 50, 120);
  leftArrow->AddComponent<UIImage>();
  previous = leftArrow->AddComponent<Button>();
  rightArrow = Widget(w, "Right", root, 520, 40, 50, 120);
  rightArrow->AddComponent<UIImage>();
  next = rightArrow->AddComponent<Button>();
  ui->carSelectionScroll = row;
  ui->PreviousScrollButton = previous;
  ui->NextScrollButton = next;

  // One tuning screen's widgets serve all five.
  GameObject* tuning = Widget(w, "Tuning", root, 1400, 100, 10, 10);
  // The stat controller already points to details, so the links run both ways: opening a container
  // there fills this screen.
  details->carUIController = ui;
  details->carUpgradeManager = manager;
  details->popUpController = popUp;
  details->UpgradeTtile = Label(w, "KitName", tuning, "");
  details->DescriptionTtile = Label(w, "KitText", tuning, "");
  details->creditsRequiredToUnlock = Label(w, "Price", tuning, "");
  details->installStatusText = Label(w, "Status", tuning, "");
  details->installStatusImage = Widget(w, "StatusBG", tuning, 0, 0, 10, 10)->AddComponent<UIImage>();
  // Texture names are plain strings here, which tests compare with an image's sprite.
  details->installStatusBG = "installed";
  details->uninstallStatusBG = "notInstalled";
  details->titleOfUpgradeText = Label(w, "FirstStat", tuning, "");
  details->secondTitleOfUpgradeText = Label(w, "SecondStat", tuning, "");
  details->currencyImage = Widget(w, "Currency", tuning, 0, 0, 10, 10)->AddComponent<UIImage>();
  details->creditsTextures = "icon/credits";
  details->tokensTextures = "icon/tokens";
  purchaseBlock = Widget(w, "Purchase", tuning, 0, 0, 10, 10);
  // Hidden for an installed kit and shown for one that can still be bought.
  details->objectsToDisableIfUpgradeUnlocked.emplace_back(purchaseBlock);
  // Both arrays follow the tuning index, 0 for engine to 4 for brakes, and must stay in step.
  // Suspension is the off-road list.
  const char* screens[] = {"Engine", "Nitro", "Tires", "Suspension", "Brakes"};
  std::vector<Ref<GameObject>>* borderLists[] = {&details->engineBorders, &details->nitroBorders,
                                                 &details->tiresBorders, &details->offRoadBorders,
                                                 &details->breakBorders};
  // Makes 25 borders, where entry k of list s marks kit k on screen s; list 2, entry 3 is
  // "TiresBorder3".
  for (int s = 0; s < 5; ++s)
    for (int k = 0; k < 5; ++k)
      borderLists[s]->emplace_back(Widget(w, std::string(screens[s]) + "Border" + std::to_string(k), tuning, 0, 0, 1, 1));
  details->EngineUpgradeTitles = Kits("Engine", "kit");
  details->NitroUpgradeTitles = Kits("Nitro", "kit");
  details->TiresUpgradeTitles = Kits("Tires", "kit");
  details->SuspensionUpgradeTitles = Kits("Suspension", "kit");
  details->BrakesUpgradeTitles = Kits("Brakes", "kit");
  details->EngineUpgradeDescriptions = Kits("Engine", "about");
  details->NitroUpgradeDescriptions = Kits("Nitro", "about");
  details->TiresUpgradeDescriptions = Kits("Tires", "about");
  details->SuspensionUpgradeDescriptions = Kits("Suspension", "about");
  details->BrakeUpgradeDescriptions = Kits("Brakes", "about");

  // A widget over the middle of the screen, where the car is; off unless a case wants it.
  overlayButton = Widget(w, "Overlay", canvasObj, 760, 340, 400, 400);
  // Spans 760 to 1160 and 340 to 740, so its centre is 960, 540, the centre of the screen.
  overlayButton->AddComponent<UIImage>();
  overlayButton->AddComponent<Button>();
  overlayButton->SetActive(false);

  // These links must be complete before the first frame below, when the manager starts and uses
  // them.
  manager->rotationScript = turntable;
  manager->chaptersNames = menu->career.chaptersNames;
  manager->popUpController = popUp;
  manager->uiController = ui;
  for (GameObject* m : models) manager->carObjects.emplace_back(m);
  manager->carsScrollRect = row;
  manager->scrollButtonLeft = leftArrow;
  manager->scrollButtonRight = rightArrow;
  manager->carsHorizontalLayoutGroup = layout;
  // Start, on the first frame, is where the garage reads the store, as in a loaded scene.
  w.Frames(1);
  // Lets the opening bar animations finish, so tests begin with resting values.
  Settle();
  // Comes last, so sounds played during start-up do not count and clicks() begins at 0.
  ClearAudio();
}

// Counts plays since the last ClearAudio, or since the end of Build.
int GarageFixture::clicks() const { return audio->Count(AudioCall::Kind::Play, AudioClips::kButtonClick); }
void GarageFixture::ClearAudio() { audio->Clear(); }
// Reads the label on screen, not the string the tuning screen keeps. Empty means either no
// controller or that no title has been shown yet.
std::string GarageFixture::popUpTitle() const {
  return manager->popUpController ? manager->popUpController->popupTitle->text() : "";
}
std::string GarageFixture::popUpMessage() const {
  return manager->popUpController ? manager->popUpController->popUpText->text() : "";
}

}  // namespace brim
