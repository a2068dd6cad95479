/*
 * Reads the car catalogue from JSON, checks it, and hands out one catalogue per engine. Shared()
 * fills an engine's slot on first use: LoadFile opens and parses the text, then LoadJson turns the
 * document into cars and LoadCarData lays the stored levels and lock over each one. LoadJson
 * collects problems instead of stopping at the first bad car, and replaces the held list only when
 * it added no error. The CarData entries are held by shared_ptr, so the lists given out by
 * carData() refer to the same objects as the catalogue.
 */
#include "garage/CarCatalogue.h"

#include "garage/CarDataManager.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/engine/ContentJson.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace brim {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// CheckValues pairs these names with its comps array by position, so both must keep the same
// order. It is not the tuning index order of CarData.
constexpr const char* kComponents[] = {"topSpeed", "braking", "handling", "acceleration", "offRoadCapability"};
constexpr const char* kTables[] = {"valuesPerLevel", "minValuesPerLevelToAdd", "upgradeCosts"};

using SceneFile::ChildPointer;
using SceneFile::Got;

// Stamps each problem with the file name and appends it to the caller's list. The list is held by
// reference and must outlive this object; count() includes whatever it held before.
class Errors {
 public:
  Errors(std::string file, std::vector<LoadError>& out) : file_(std::move(file)), out_(out) {}
  void Add(std::string pointer, std::string reason) { out_.push_back({file_, std::move(pointer), std::move(reason)}); }
  size_t count() const { return out_.size(); }

 private:
  std::string file_;
  std::vector<LoadError>& out_;
};

// Dereferences car.data, so the caller must have allocated the CarData first.
void DescribeCar(Fields& f, CarCatalogue::Car& car) {
  f.Field("id", car.id);
  f.Field("name", car.displayName);
  f.Field("bodyColor", car.bodyColor);
  f.Field("physics", car.physics);
  f.Record("data", [&car](Fields& g) { car.data->Describe(g); });
}

// Keys the reader alone would let default: a car without its id or a ladder without its
// tables would load as a silent all-zero car.
void RequireKeys(const json& obj, const std::string& ptr, std::initializer_list<const char*> keys, const char* what,
                 Errors& errors) {
  for (const char* k : keys)
    if (!obj.contains(k)) errors.Add(ptr, std::string(what) + " needs \"" + k + "\"");
}

// Looks only at which keys are present, on the raw JSON, because after reading a missing key looks
// the same as a default. bodyColor and physics are not demanded.
void CheckRequired(const json& car, const std::string& ptr, Errors& errors) {
  RequireKeys(car, ptr, {"id", "name", "data"}, "a car", errors);
  auto data = car.find("data");
  if (data == car.end() || !data->is_object()) return;
  const std::string dptr = ChildPointer(ptr, "data");
  for (const char* c : kComponents) {
    auto comp = data->find(c);
    if (comp == data->end()) {
      errors.Add(dptr, std::string("a car's data needs \"") + c + "\"");
      continue;
    }
    if (!comp->is_object()) continue;  // the reader reports the type
    for (const char* t : kTables)
      if (!comp->contains(t)) errors.Add(ChildPointer(dptr, c), std::string("a component needs \"") + t + "\"");
  }
}

// Checks the car after reading, so defaults are judged like written values. A car with no "id" key
// is therefore reported twice: as a missing key and as an empty id.
void CheckValues(const CarCatalogue::Car& car, const std::string& ptr, Errors& errors) {
  if (car.id.empty()) errors.Add(ChildPointer(ptr, "id"), "the car id must not be empty");
  if (car.displayName.empty()) errors.Add(ChildPointer(ptr, "name"), "the car name must not be empty");
  const std::string dptr = ChildPointer(ptr, "data");
  const CarData& d = *car.data;
  if (d.unlockCost < 0) errors.Add(ChildPointer(dptr, "unlockCost"), "must not be negative");
  if (d.preReqStageToUnlock < 0) errors.Add(ChildPointer(dptr, "preReqStageToUnlock"), "must not be negative");
  const CarData::CarComponent* comps[] = {&d.topSpeed, &d.braking, &d.handling, &d.acceleration,
                                          &d.offRoadCapability};
  for (size_t i = 0; i < std::size(kComponents); ++i) {
    const CarData::CarComponent& c = *comps[i];
    const std::string cptr = ChildPointer(dptr, kComponents[i]);
    if (c.currentLevel < 1 || c.currentLevel > CarData::kMaxLevel)
      errors.Add(ChildPointer(cptr, "currentLevel"), "must be 1 to 5, got " + std::to_string(c.currentLevel));
    if (c.currentMinValueLevel < 1 || c.currentMinValueLevel > CarData::kMaxLevel)
      errors.Add(ChildPointer(cptr, "currentMinValueLevel"),
                 "must be 1 to 5, got " + std::to_string(c.currentMinValueLevel));
    const std::string tptr = ChildPointer(cptr, "upgradeCosts");
    // Zero is allowed, as entry 0 is never charged.
    for (size_t k = 0; k < c.upgradeCosts.size(); ++k)
      if (c.upgradeCosts[k] < 0) errors.Add(ChildPointer(tptr, k), "a price must not be negative");
  }
  const std::string pptr = ChildPointer(ptr, "physics");
  const std::pair<const char*, float> physics[] = {{"massKg", car.physics.massKg},
                                                   {"engineForce", car.physics.engineForce},
                                                   {"brakeForce", car.physics.brakeForce},
                                                   {"grip", car.physics.grip}};
  // Written as !(v > 0) rather than v <= 0 so that a NaN is reported too.
  for (auto [name, v] : physics)
    if (!(v > 0.0f)) errors.Add(ChildPointer(pptr, name), "must be above 0");
}

// An absolute path, or any path when contentDir is empty, is used as given. Otherwise "content"
// and "cars/catalogue.json" give "content/cars/catalogue.json".
std::string FullPath(const std::string& contentDir, const std::string& path) {
  fs::path p(path);
  if (p.is_absolute() || contentDir.empty()) return p.generic_string();
  return (fs::path(contentDir) / p).generic_string();
}

// Each engine keeps its own catalogue: two engines (tests) never share entries, and none
// outlives the engine whose content folder it came from.
struct SharedCatalogueSystem : EngineSystem {
  explicit SharedCatalogueSystem(Engine&) {}
  std::unique_ptr<CarCatalogue> slot;
};

// Returns the slot by reference so that callers can fill, replace or clear it in place.
std::unique_ptr<CarCatalogue>& SharedSlot(Engine* engine) {
  if (engine) return engine->System<SharedCatalogueSystem>().slot;
  static std::unique_ptr<CarCatalogue> noEngine;  // tools and tests without an engine
  return noEngine;
}

}  // namespace

void CarCatalogue::Physics::Describe(Fields& f) {
  f.Field("massKg", massKg);
  f.Field("engineForce", engineForce);
  f.Field("brakeForce", brakeForce);
  f.Field("grip", grip);
}

bool CarCatalogue::LoadFile(const std::string& contentDir, const std::string& path, std::vector<LoadError>* errors) {
  // A null errors argument still needs a real list, since LoadJson decides success by counting
  // errors.
  std::vector<LoadError> local;
  std::vector<LoadError>& out = errors ? *errors : local;
  // Errors carry this tidied path, not the full one: "cars/./a.json" is reported as "cars/a.json".
  const std::string name = fs::path(path).lexically_normal().generic_string();
  std::ifstream in(FullPath(contentDir, path), std::ios::binary);
  if (!in) {
    out.push_back({name, "", "cannot open the file"});
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // Runs before the parse, so a document nested too deeply never reaches json::parse.
  if (std::string deep; !JsonNestingWithin(text.str(), deep)) {
    out.push_back({name, "", "not valid JSON: " + deep});
    return false;
  }
  json doc;
  try {
    doc = json::parse(text.str());
  } catch (const json::exception& e) {  // parse and range errors alike
    out.push_back({name, "", std::string("not valid JSON: ") + e.what()});
    return false;
  }
  return LoadJson(doc, name, &out);
}

bool CarCatalogue::LoadJson(const json& doc, const std::string& file, std::vector<LoadError>* errorsOut) {
  std::vector<LoadError> local;
  std::vector<LoadError>& out = errorsOut ? *errorsOut : local;
  Errors errors(file, out);
  // The caller's list may already hold errors from elsewhere. With 2 in it beforehand, the load
  // succeeds if there are still 2 at the end.
  const size_t before = errors.count();
  if (!doc.is_object()) {
    errors.Add("", "expected a catalogue {\"cars\": [...]}, got " + Got(doc));
    return false;
  }
  // An unknown key fails the load but does not end it, so the cars below are still checked in the
  // same pass.
  for (auto& [k, v] : doc.items())
    if (k != "cars") errors.Add(ChildPointer("", k), "unknown key '" + k + "' (a catalogue has \"cars\")");
  auto list = doc.find("cars");
  if (list == doc.end()) {
    errors.Add("", "a catalogue needs \"cars\": [...]");
    return false;
  }
  if (!list->is_array()) {
    errors.Add("/cars", "expected an array of cars, got " + Got(*list));
    return false;
  }
  if (list->empty()) errors.Add("/cars", "a catalogue needs at least one car");

  // Cars gather here and reach cars_ only at the end, so a failed load leaves the old catalogue
  // whole.
  std::vector<Car> cars;
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& j = (*list)[i];
    const std::string ptr = ChildPointer("/cars", i);
    if (!j.is_object()) {
      errors.Add(ptr, "expected a car object, got " + Got(j));
      continue;
    }
    CheckRequired(j, ptr, errors);
    Car car;
    // One new CarData per car, made before the read because DescribeCar writes through it.
    car.data = std::make_shared<CarData>();
    SceneFile::ReadFields(j, [&car](Fields& f) { DescribeCar(f, car); }, file, ptr, &out, {.what = "a car"});
    CheckValues(car, ptr, errors);
    // Empty ids were reported by CheckValues and would otherwise also count as duplicates of each
    // other. emplace keeps the first index, so with the same id at 0, 2 and 5 both later errors
    // name car 0.
    if (!car.id.empty()) {
      auto [it, fresh] = seen.emplace(car.id, i);
      if (!fresh)
        errors.Add(ChildPointer(ptr, "id"), "duplicate car id '" + car.id + "' (also car " +
                                                std::to_string(it->second) + "); the two would share their stored state");
    }
    cars.push_back(std::move(car));
  }
  if (errors.count() != before) return false;
  // Pointers from At() into the old list end here; CarData entries live on with whoever shares
  // them.
  cars_ = std::move(cars);
  return true;
}

std::vector<LoadError> CarCatalogue::Validate(const std::string& contentDir, const std::string& path) {
  std::vector<LoadError> errors;
  CarCatalogue scratch;
  scratch.LoadFile(contentDir, path, &errors);
  return errors;
}

const CarCatalogue::Car* CarCatalogue::At(int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return &cars_[static_cast<size_t>(index)];
}

// Ids are unique after a successful load, so the first match is the only one.
int CarCatalogue::IndexOf(const std::string& id) const {
  for (size_t i = 0; i < cars_.size(); ++i)
    if (cars_[i].id == id) return static_cast<int>(i);
  return -1;
}

// Copies the pointers, not the entries. Position i here matches position i in carIds().
std::vector<std::shared_ptr<CarData>> CarCatalogue::carData() const {
  std::vector<std::shared_ptr<CarData>> out;
  out.reserve(cars_.size());
  for (const Car& c : cars_) out.push_back(c.data);
  return out;
}

std::vector<std::string> CarCatalogue::carIds() const {
  std::vector<std::string> out;
  out.reserve(cars_.size());
  for (const Car& c : cars_) out.push_back(c.id);
  return out;
}

CarCatalogue& CarCatalogue::Shared(Engine* engine) {
  auto& slot = SharedSlot(engine);
  // The slot is filled before loading, so a failed load leaves an empty catalogue in place and
  // later calls neither retry nor log again until ResetShared.
  if (!slot) {
    slot = std::make_unique<CarCatalogue>();
    const std::string dir = engine ? engine->contentDir() : std::string(BRIM_CONTENT_DIR);
    std::vector<LoadError> errors;
    if (!slot->LoadFile(dir, kFile, &errors)) {
      Log::Error("The car catalogue could not be loaded; no cars are available");
      for (const LoadError& e : errors) Log::Error("{}", e.message());
    }
    // The entries start from the player's stored levels and locks, so a race run straight
    // after a relaunch drives the upgrades bought in an earlier run, garage visited or not.
    if (engine)
      for (const Car& car : slot->cars_)
        if (car.data) CarDataManager::LoadCarData(engine->prefs(), car.id, *car.data);
  }
  return *slot;
}

// Shared() then finds the slot filled, so it neither reads the file nor applies stored levels to
// these cars. References from earlier Shared() calls end with the old catalogue.
void CarCatalogue::SetShared(Engine& engine, CarCatalogue catalogue) {
  SharedSlot(&engine) = std::make_unique<CarCatalogue>(std::move(catalogue));
}

void CarCatalogue::ResetShared(Engine& engine) { SharedSlot(&engine).reset(); }

}  // namespace brim
