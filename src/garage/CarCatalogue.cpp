#include "garage/CarCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace brim {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr const char* kComponents[] = {"topSpeed", "braking", "handling", "acceleration", "offRoadCapability"};
constexpr const char* kTables[] = {"valuesPerLevel", "minValuesPerLevelToAdd", "upgradeCosts"};

std::string Escape(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string Child(const std::string& base, std::string_view key) { return base + "/" + Escape(key); }
std::string Child(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

// "string \"abc\"", "number 2.5", "an object": the tail of "expected X, got Y".
std::string Got(const json& v) {
  if (v.is_null()) return "null";
  if (v.is_object()) return "an object";
  if (v.is_array()) return "an array";
  std::string text = v.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  if (v.is_string()) return "string " + text;
  if (v.is_boolean()) return "boolean " + text;
  return "number " + text;
}

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) {
    if (!out.empty()) out += ", ";
    out += s;
  }
  return out;
}

class Errors {
 public:
  Errors(std::string file, std::vector<LoadError>& out) : file_(std::move(file)), out_(out) {}
  void Add(std::string pointer, std::string reason) { out_.push_back({file_, std::move(pointer), std::move(reason)}); }
  size_t count() const { return out_.size(); }

 private:
  std::string file_;
  std::vector<LoadError>& out_;
};

// Reads a JSON value into the members a Describe lists: in record mode the keys of an
// object, in element mode (array entries) the single value named "". A data file has no
// scene around it, so references, templates and event bindings are refused.
class JsonFields final : public Fields {
 public:
  JsonFields(const json& value, std::string pointer, Errors& errors, bool element)
      : value_(value), pointer_(std::move(pointer)), errors_(errors), element_(element) {}

  // Reports the keys no field took.
  void Finish(const std::string& what) {
    if (element_ || !value_.is_object() || taken_ >= value_.size()) return;
    std::vector<std::string> known(declared_.begin(), declared_.end());
    for (auto& [k, v] : value_.items()) {
      if (std::find(known.begin(), known.end(), k) != known.end()) continue;
      errors_.Add(Child(pointer_, k), "unknown field '" + k + "' on " + what + " (fields: " + Join(known) + ")");
    }
  }

  void Value(const char* n, int& v) override {
    const json* j = Take(n);
    if (!j) return;
    if (j->is_number()) {
      double d = j->get<double>();
      if (d == std::floor(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
        v = static_cast<int>(d);
        return;
      }
    }
    Wrong(n, "a whole number", *j);
  }
  void Value(const char* n, float& v) override {
    const json* j = Take(n);
    if (!j) return;
    if (!j->is_number()) return Wrong(n, "a number", *j);
    double d = j->get<double>();
    if (!std::isfinite(static_cast<float>(d))) return Wrong(n, "a number in float range", *j);
    v = static_cast<float>(d);
  }
  void Value(const char* n, bool& v) override {
    const json* j = Take(n);
    if (!j) return;
    if (!j->is_boolean()) return Wrong(n, "true or false", *j);
    v = j->get<bool>();
  }
  void Value(const char* n, std::string& v) override {
    const json* j = Take(n);
    if (!j) return;
    if (!j->is_string()) return Wrong(n, "a string", *j);
    v = j->get<std::string>();
  }
  void Value(const char* n, glm::vec2&) override { Unsupported(n, "a 2D vector"); }
  void Value(const char* n, glm::vec3&) override { Unsupported(n, "a 3D vector"); }
  void Value(const char* n, Color& v) override {
    const json* j = Take(n);
    if (!j) return;
    const char* expected = "a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
    if (!j->is_string()) return Wrong(n, expected, *j);
    const std::string& s = j->get_ref<const std::string&>();
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) return Wrong(n, expected, *j);
    auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    v = Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  }
  void Value(const char* n, PrefabRef&) override { Unsupported(n, "a template"); }
  void EnumValue(const char* n, int& v, const std::vector<EnumName>& names) override {
    const json* j = Take(n);
    if (!j) return;
    std::vector<std::string> allowed;
    for (const auto& e : names) allowed.emplace_back(e.name);
    if (!j->is_string()) return errors_.Add(Ptr(n), "expected one of " + Join(allowed) + ", got " + Got(*j));
    const std::string& s = j->get_ref<const std::string&>();
    for (const auto& e : names)
      if (s == e.name) {
        v = e.value;
        return;
      }
    errors_.Add(Ptr(n), "unknown value '" + s + "' (allowed: " + Join(allowed) + ")");
  }
  void Reference(const char* n, const RefAccess&) override { Unsupported(n, "a scene reference"); }
  void Array(const char* n, const ArrayAccess& access) override {
    const json* j = Take(n);
    if (!j) return;
    if (!j->is_array()) return Wrong(n, "an array", *j);
    access.resize(j->size());
    // A fixed-length table keeps its size whatever it is asked to take.
    if (access.size() != j->size())
      errors_.Add(Ptr(n), "expected an array of " + std::to_string(access.size()) + " entries, got " +
                              std::to_string(j->size()));
    for (size_t i = 0; i < j->size(); ++i) {
      JsonFields elem((*j)[i], Child(Ptr(n), i), errors_, true);
      access.element(i, elem);
    }
  }
  void Record(const char* n, const std::function<void(Fields&)>& describe) override {
    const json* j = Take(n);
    if (!j) return;
    if (!j->is_object()) return Wrong(n, "an object", *j);
    JsonFields sub(*j, Ptr(n), errors_, false);
    describe(sub);
    sub.Finish(*n ? std::string("'") + n + "'" : std::string("this record"));
  }
  void Bindings(const char* n, std::vector<EventBinding>&) override { Unsupported(n, "event bindings"); }

 private:
  const json* Take(const char* n) {
    declared_.emplace_back(n);
    if (element_) return *n == '\0' ? &value_ : nullptr;
    if (!value_.is_object()) return nullptr;
    auto it = value_.find(std::string_view(n));
    if (it == value_.end()) return nullptr;
    ++taken_;
    return &*it;
  }
  std::string Ptr(const char* n) const { return element_ ? pointer_ : Child(pointer_, n); }
  void Wrong(const char* n, const char* expected, const json& got) {
    errors_.Add(Ptr(n), std::string("expected ") + expected + ", got " + Got(got));
  }
  void Unsupported(const char* n, const char* what) {
    if (Take(n)) errors_.Add(Ptr(n), std::string(what) + " cannot be read from a data file");
  }

  const json& value_;
  std::string pointer_;
  Errors& errors_;
  bool element_;
  size_t taken_ = 0;
  std::vector<std::string> declared_;
};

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

void CheckRequired(const json& car, const std::string& ptr, Errors& errors) {
  RequireKeys(car, ptr, {"id", "name", "data"}, "a car", errors);
  auto data = car.find("data");
  if (data == car.end() || !data->is_object()) return;
  const std::string dptr = Child(ptr, "data");
  for (const char* c : kComponents) {
    auto comp = data->find(c);
    if (comp == data->end()) {
      errors.Add(dptr, std::string("a car's data needs \"") + c + "\"");
      continue;
    }
    if (!comp->is_object()) continue;  // the reader reports the type
    for (const char* t : kTables)
      if (!comp->contains(t)) errors.Add(Child(dptr, c), std::string("a component needs \"") + t + "\"");
  }
}

void CheckValues(const CarCatalogue::Car& car, const std::string& ptr, Errors& errors) {
  if (car.id.empty()) errors.Add(Child(ptr, "id"), "the car id must not be empty");
  if (car.displayName.empty()) errors.Add(Child(ptr, "name"), "the car name must not be empty");
  const std::string dptr = Child(ptr, "data");
  const CarData& d = *car.data;
  if (d.unlockCost < 0) errors.Add(Child(dptr, "unlockCost"), "must not be negative");
  if (d.preReqStageToUnlock < 0) errors.Add(Child(dptr, "preReqStageToUnlock"), "must not be negative");
  const CarData::CarComponent* comps[] = {&d.topSpeed, &d.braking, &d.handling, &d.acceleration,
                                          &d.offRoadCapability};
  for (size_t i = 0; i < std::size(kComponents); ++i) {
    const CarData::CarComponent& c = *comps[i];
    const std::string cptr = Child(dptr, kComponents[i]);
    if (c.currentLevel < 1 || c.currentLevel > CarData::kMaxLevel)
      errors.Add(Child(cptr, "currentLevel"), "must be 1 to 5, got " + std::to_string(c.currentLevel));
    if (c.currentMinValueLevel < 1 || c.currentMinValueLevel > CarData::kMaxLevel)
      errors.Add(Child(cptr, "currentMinValueLevel"), "must be 1 to 5, got " + std::to_string(c.currentMinValueLevel));
    for (size_t k = 0; k < c.upgradeCosts.size(); ++k)
      if (c.upgradeCosts[k] < 0) errors.Add(Child(Child(cptr, "upgradeCosts"), k), "a price must not be negative");
  }
  const std::string pptr = Child(ptr, "physics");
  const std::pair<const char*, float> physics[] = {{"massKg", car.physics.massKg},
                                                   {"engineForce", car.physics.engineForce},
                                                   {"brakeForce", car.physics.brakeForce},
                                                   {"grip", car.physics.grip}};
  for (auto [name, v] : physics)
    if (!(v > 0.0f)) errors.Add(Child(pptr, name), "must be above 0");
}

std::string FullPath(const std::string& contentDir, const std::string& path) {
  fs::path p(path);
  if (p.is_absolute() || contentDir.empty()) return p.generic_string();
  return (fs::path(contentDir) / p).generic_string();
}

std::unique_ptr<CarCatalogue>& SharedSlot() {
  static std::unique_ptr<CarCatalogue> slot;
  return slot;
}

}  // namespace

void CarCatalogue::Physics::Describe(Fields& f) {
  f.Field("massKg", massKg);
  f.Field("engineForce", engineForce);
  f.Field("brakeForce", brakeForce);
  f.Field("grip", grip);
}

bool CarCatalogue::LoadFile(const std::string& contentDir, const std::string& path, std::vector<LoadError>* errors) {
  std::vector<LoadError> local;
  std::vector<LoadError>& out = errors ? *errors : local;
  const std::string name = fs::path(path).lexically_normal().generic_string();
  std::ifstream in(FullPath(contentDir, path), std::ios::binary);
  if (!in) {
    out.push_back({name, "", "cannot open the file"});
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  json doc;
  try {
    doc = json::parse(text.str());
  } catch (const json::parse_error& e) {
    out.push_back({name, "", std::string("not valid JSON: ") + e.what()});
    return false;
  }
  return LoadJson(doc, name, &out);
}

bool CarCatalogue::LoadJson(const json& doc, const std::string& file, std::vector<LoadError>* errorsOut) {
  std::vector<LoadError> local;
  Errors errors(file, errorsOut ? *errorsOut : local);
  const size_t before = errors.count();
  if (!doc.is_object()) {
    errors.Add("", "expected a catalogue {\"cars\": [...]}, got " + Got(doc));
    return false;
  }
  for (auto& [k, v] : doc.items())
    if (k != "cars") errors.Add(Child("", k), "unknown key '" + k + "' (a catalogue has \"cars\")");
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

  std::vector<Car> cars;
  std::map<std::string, size_t> seen;
  for (size_t i = 0; i < list->size(); ++i) {
    const json& j = (*list)[i];
    const std::string ptr = Child("/cars", i);
    if (!j.is_object()) {
      errors.Add(ptr, "expected a car object, got " + Got(j));
      continue;
    }
    CheckRequired(j, ptr, errors);
    Car car;
    car.data = std::make_shared<CarData>();
    JsonFields reader(j, ptr, errors, false);
    DescribeCar(reader, car);
    reader.Finish("a car");
    CheckValues(car, ptr, errors);
    if (!car.id.empty()) {
      auto [it, fresh] = seen.emplace(car.id, i);
      if (!fresh)
        errors.Add(Child(ptr, "id"), "duplicate car id '" + car.id + "' (also car " + std::to_string(it->second) +
                                         "); the two would share their stored state");
    }
    cars.push_back(std::move(car));
  }
  if (errors.count() != before) return false;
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

int CarCatalogue::IndexOf(const std::string& id) const {
  for (size_t i = 0; i < cars_.size(); ++i)
    if (cars_[i].id == id) return static_cast<int>(i);
  return -1;
}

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

CarCatalogue& CarCatalogue::Shared() {
  auto& slot = SharedSlot();
  if (!slot) {
    slot = std::make_unique<CarCatalogue>();
    Engine* engine = Engine::Current();
    const std::string dir = engine ? engine->contentDir() : std::string(BRIM_CONTENT_DIR);
    std::vector<LoadError> errors;
    if (!slot->LoadFile(dir, kFile, &errors)) {
      Log::Error("The car catalogue could not be loaded; no cars are available");
      for (const LoadError& e : errors) Log::Error("{}", e.message());
    }
  }
  return *slot;
}

void CarCatalogue::SetShared(CarCatalogue catalogue) {
  SharedSlot() = std::make_unique<CarCatalogue>(std::move(catalogue));
}

void CarCatalogue::ResetShared() { SharedSlot().reset(); }

}  // namespace brim
