#pragma once
// The car catalogue: every car the player can own, in car-index order (the index stored under
// "SelectedCarIndex"). Read from content/cars/catalogue.json:
//
//   {"cars": [{"id": "IronMule", "name": "Iron Mule", "bodyColor": "#5A6B3C",
//              "physics": {"massKg": 2150, "engineForce": 4200, "brakeForce": 7000, "grip": 1.1},
//              "data": {"isLocked": false, "carType": "Suv", ..., "topSpeed": {...}, ...}}]}
//
// "data" is the garage's entry (CarData, through its field list); id, name, colour and the
// physics block sit beside it for the store keys, the menus and the vehicle kit.
// The entries are shared for the whole run: the garage and the race scene take the same
// shared_ptrs from Shared(), so an upgrade bought in the garage is the one raced with.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "garage/CarData.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneFile.h"

namespace brim {

class Engine;

class CarCatalogue {
 public:
  // Content-relative path of the shipped catalogue.
  static constexpr const char* kFile = "cars/catalogue.json";

  // What the vehicle kit builds the car from. Not shown in the garage.
  struct Physics {
    float massKg = 1400.0f;
    float engineForce = 5000.0f;  // newtons at the driven wheels, full throttle
    float brakeForce = 6000.0f;   // newtons over all wheels, full brake
    float grip = 1.0f;            // tyre friction coefficient
    void Describe(Fields& f);
  };

  struct Car {
    std::string id;           // prefix of the car's store keys ("IronMule" + "BrakingLevel")
    std::string displayName;  // shown in lists, results and logs
    Color bodyColor;
    Physics physics;
    std::shared_ptr<CarData> data;
  };

  CarCatalogue() = default;

  // Reads a catalogue file, `path` relative to `contentDir` (or absolute). On any error
  // returns false, appends the errors (file, JSON pointer, reason) and keeps the catalogue
  // as it was.
  bool LoadFile(const std::string& contentDir, const std::string& path, std::vector<LoadError>* errors);
  // Same, from a parsed document; `file` names it in errors.
  bool LoadJson(const nlohmann::json& doc, const std::string& file, std::vector<LoadError>* errors);
  // Every problem of a catalogue file, without keeping what it reads (content check).
  static std::vector<LoadError> Validate(const std::string& contentDir, const std::string& path);

  const std::vector<Car>& cars() const { return cars_; }
  int size() const { return static_cast<int>(cars_.size()); }
  bool empty() const { return cars_.empty(); }
  // Null outside 0..size()-1.
  const Car* At(int index) const;
  // -1 when no car has the id.
  int IndexOf(const std::string& id) const;
  // The entries and their ids, in car-index order (the garage's carData and carIds lists).
  std::vector<std::shared_ptr<CarData>> carData() const;
  std::vector<std::string> carIds() const;

  // The engine's catalogue, loaded on first use from its content folder (the build's content
  // folder when there is no engine), each entry then given the levels and lock stored in
  // that engine's profile. A broken file is logged error by error and leaves the catalogue
  // empty; the game keeps running on its fallbacks. Components pass their own engine; a
  // null engine gives one catalogue for tools that run none.
  static CarCatalogue& Shared(Engine* engine);
  static CarCatalogue& Shared(Engine& engine) { return Shared(&engine); }
  // Installs a catalogue as the engine's (tests, tools).
  static void SetShared(Engine& engine, CarCatalogue catalogue);
  // Drops the engine's catalogue; the next Shared() loads the file again. Entries already
  // handed out stay alive with whoever holds them.
  static void ResetShared(Engine& engine);

 private:
  std::vector<Car> cars_;
};

}  // namespace brim
