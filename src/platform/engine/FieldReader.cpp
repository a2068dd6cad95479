/*
 * Turns one JSON value into the C++ members that a describe callback lists, collecting problems as
 * errors with a file and JSON pointer instead of stopping at the first. Callbacks reach Reader
 * through the Fields interface. Take looks up the key, the typed method checks and converts it,
 * and Finish then reports keys that no field claimed. Arrays and records are read by nested
 * Readers that extend the pointer and field path. References and event bindings are not resolved
 * here but queued on the Builder as Pending entries. ReadFields runs the same reader without a
 * Builder, so scene-only values are refused there.
 */
#include "platform/engine/FieldReader.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PrefabBuilder.h"

namespace brim {
namespace scenefile {

namespace fs = std::filesystem;



// Works in one pass, so a "~" it has just written is never escaped again: "a/b~c" becomes
// "a~1b~0c".
std::string Escape(std::string_view key) {
  std::string out;
  out.reserve(key.size());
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


std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (auto& s : items) {
    if (!out.empty()) out += ", ";
    out += s;
  }
  return out;
}

// typeid names are mangled; errors should say "TransitionController".
std::string ReadableType(const char* mangled) {
  int status = 0;
  // The demangler allocates its result with malloc, hence the std::free below, which also accepts
  // the null of a failed call. On failure the mangled name is kept, so an error message still
  // names something.
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = (status == 0 && d) ? d : mangled;
  std::free(d);
  // Authors know "Target", not "brim::(anonymous namespace)::Target".
  if (out.find('<') == std::string::npos) {
    // Keeps what follows the last "::". Template names skip this step because their last "::" may
    // sit inside the argument list, and cutting there would leave a fragment.
    size_t colon = out.rfind("::");
    if (colon != std::string::npos) out = out.substr(colon + 2);
  }
  return out;
}

// Purely textual, without touching the disk: "a/./b/../c" becomes "a/c". The file need not exist.
std::string Normalize(const std::string& path) { return fs::path(path).lexically_normal().generic_string(); }

// Absolute paths, and any path when contentDir is empty, keep their location. Only the separators
// are made generic; "." and ".." are left for Normalize.
std::string FullPath(const std::string& contentDir, const std::string& path) {
  fs::path p(path);
  if (p.is_absolute() || contentDir.empty()) return p.generic_string();
  return (fs::path(contentDir) / p).generic_string();
}

// The component's own TypeName wins. When that is null or empty, the name comes from the dynamic
// type, so a derived class is named rather than Component.
std::string TypeOf(const Component& c) {
  const char* t = c.TypeName();
  return (t && *t) ? t : ReadableType(typeid(c).name());
}

// --- Reader ---

void Reader::Finish(const std::string& what, std::initializer_list<std::string_view> reserved) {
  // An element reader holds a single value, not an object with keys, so there is nothing left over
  // to report.
  if (element_) return;
  size_t reservedPresent = 0;
  for (auto r : reserved)
    if (value_.contains(r)) ++reservedPresent;
  // Quick exit for the usual case. With 5 keys, 4 taken by fields and 1 reserved, 4 + 1 covers the
  // object and no names need comparing.
  if (taken_ + reservedPresent >= value_.size()) return;
  std::vector<std::string> known;
  // Take records a name even when its key is absent, so the message can list the fields the author
  // could have written, not just those present.
  for (const char* d : declared_) known.emplace_back(d);
  for (auto& [k, v] : value_.items()) {
    if (std::find(reserved.begin(), reserved.end(), k) != reserved.end()) continue;
    if (std::find(known.begin(), known.end(), k) != known.end()) continue;
    std::string reason = "unknown field '" + k + "' on " + what;
    reason += known.empty() ? " (it has no fields)" : " (fields: " + Join(known) + ")";
    Error(ChildPointer(pointer_, k), reason);
  }
}

// Needs either a Builder or a loose list: without b_, loose_ is dereferenced unchecked.
void Reader::Error(std::string pointer, std::string reason) {
  if (b_)
    b_->Error(*origin_.file, std::move(pointer), std::move(reason));
  else
    loose_->push_back({*origin_.file, std::move(pointer), std::move(reason)});
}

// Returns true whenever there is no Builder, even if the key is absent, so the caller must stop.
// Taking the key here keeps Finish from reporting it a second time as unknown. With a Builder it
// takes nothing and leaves that to the caller.
bool Reader::Refused(const char* n, const char* what) {
  if (b_) return false;
  if (Take(n)) Error(Ptr(n), std::string(what) + " cannot be read from a data file");
  return true;
}

void Reader::Wrong(const char* n, const char* expected, const json& got) {
  Error(Ptr(n), std::string("expected ") + expected + ", got " + Got(got));
}

// Writes out only on success, so callers can leave the member at its earlier value after a bad
// number.
bool Reader::Number(const char* n, const json& j, const char* expected, float& out) {
  if (!j.is_number()) {
    Wrong(n, expected, j);
    return false;
  }
  // 1e39 would land as infinity and poison every sum it reaches.
  const double d = j.get<double>();
  if (!std::isfinite(static_cast<float>(d))) {
    Wrong(n, "a number in float range", j);
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// The length must match exactly. A bad entry is reported at its own index, for example
// "/position/1", and out may then be partly filled, so callers copy it to the member only when
// this returns true.
template <int N>
bool Reader::Vector(const char* n, const json& j, float (&out)[N]) {
  const char* expected = N == 2 ? "[x, y]" : "[x, y, z]";
  if (!j.is_array() || j.size() != N) {
    Wrong(n, expected, j);
    return false;
  }
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) {
      Error(ChildPointer(Ptr(n), static_cast<size_t>(i)), "expected a number, got " + Got(j[i]));
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

// Matters only while overriding within a scene build. With prefix set, entries nested below the
// field are dropped as well.
void Reader::DropPending(const std::string& field, bool prefix) {
  if (!overriding_ || !b_) return;
  // An override replaces the prefab's value; its pending references would either point into
  // a vector about to be resized or overwrite the new value, so they go.
  std::string withSlash = field + "/";
  // The added slash limits the prefix match to real children: dropping "/targets" also removes
  // "/targets/0" but leaves "/targetsExtra/0". The owner check protects fields of the same name on
  // other components.
  std::erase_if(b_->pending_, [&](const Pending& p) {
    if (p.owner != owner_) return false;
    if (p.field == field) return true;
    return prefix && p.field.compare(0, withSlash.size(), withSlash) == 0;
  });
}

// Accepts a whole number however it is written, so 3.0 reads as 3 while 3.5 is an error. The range
// is tested on the double before the cast, because converting an out-of-range double to int is
// undefined.
void Reader::Value(const char* n, int& v) {
  const json* j = Take(n);
  if (!j) return;
  if (j->is_number()) {
    double d = j->get<double>();
    if (d == std::floor(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
      v = static_cast<int>(d);
      return;
    }
  }
  Wrong(n, "an integer", *j);
}

void Reader::Value(const char* n, float& v) {
  const json* j = Take(n);
  if (!j) return;
  float f;
  if (Number(n, *j, "a number", f)) v = f;
}

void Reader::Value(const char* n, bool& v) {
  const json* j = Take(n);
  if (!j) return;
  if (j->is_boolean())
    v = j->get<bool>();
  else
    Wrong(n, "true or false", *j);
}

void Reader::Value(const char* n, std::string& v) {
  const json* j = Take(n);
  if (!j) return;
  if (j->is_string())
    v = j->get<std::string>();
  else
    Wrong(n, "a string", *j);
}

void Reader::Value(const char* n, glm::vec2& v) {
  const json* j = Take(n);
  if (!j) return;
  float f[2];
  if (Vector(n, *j, f)) v = glm::vec2(f[0], f[1]);
}

void Reader::Value(const char* n, glm::vec3& v) {
  const json* j = Take(n);
  if (!j) return;
  float f[3];
  if (Vector(n, *j, f)) v = glm::vec3(f[0], f[1], f[2]);
}

void Reader::Value(const char* n, Color& v) {
  const json* j = Take(n);
  if (!j) return;
  const char* expected = "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
  if (j->is_string()) {
    const std::string& s = j->get_ref<const std::string&>();
    // Checking length, "#" and the digits first means std::stoi below gets two valid hex digits
    // and cannot throw.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) return Wrong(n, expected, *j);
    // Reads two hex digits starting at i and scales them to 0..1. For "#FF8000", byte(1) is
    // 255/255 = 1, byte(3) is 128/255, about 0.502, and byte(5) is 0; alpha defaults to 1.
    auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    v = Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return;
  }
  // Array components are taken as written, not divided by 255, and a missing fourth entry means
  // alpha 1.
  if (j->is_array() && (j->size() == 3 || j->size() == 4) &&
      std::all_of(j->begin(), j->end(), [](const json& x) { return x.is_number(); })) {
    v = Color{(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>(),
              j->size() == 4 ? (*j)[3].get<float>() : 1.0f};
    return;
  }
  Wrong(n, expected, *j);
}

void Reader::Value(const char* n, PrefabRef& v) {
  if (Refused(n, "a template")) return;
  const json* j = Take(n);
  if (!j) return;
  if (j->is_null()) {
    v.reset();
    return;
  }
  // Exactly one key is required, so a misspelt or additional key beside "prefab" is reported
  // instead of being ignored.
  auto it = j->is_object() && j->size() == 1 ? j->find("prefab") : j->end();
  if (it == j->end() || !it->is_string()) return Wrong(n, "{\"prefab\": \"path\"} or null", *j);
  v = b_->Load(it->get<std::string>(), *origin_.file, Ptr(n));
}

// Names match exactly, including case. On a wrong type or unknown name v keeps its value, and the
// error lists the permitted names.
void Reader::EnumValue(const char* n, int& v, const std::vector<EnumName>& names) {
  const json* j = Take(n);
  if (!j) return;
  std::vector<std::string> allowed;
  for (auto& e : names) allowed.emplace_back(e.name);
  if (!j->is_string()) {
    Error(Ptr(n), "expected one of " + Join(allowed) + ", got " + Got(*j));
    return;
  }
  const std::string& s = j->get_ref<const std::string&>();
  for (auto& e : names)
    if (s == e.name) {
      v = e.value;
      return;
    }
  Error(Ptr(n), "unknown value '" + s + "' (allowed: " + Join(allowed) + ")");
}

void Reader::Reference(const char* n, const RefAccess& access) {
  if (Refused(n, "a scene reference")) return;
  const json* j = Take(n);
  if (!j) return;
  // Done before the null check, so an override of null also cancels the reference the prefab had
  // queued. Otherwise that older entry could fill the field again later.
  DropPending(FieldPath(n), false);
  if (j->is_null()) {
    access.assign(nullptr);
    return;
  }
  auto it = j->is_object() && j->size() == 1 ? j->find("ref") : j->end();
  if (it == j->end() || !it->is_string()) return Wrong(n, "{\"ref\": \"path\"} or null", *j);
  // The target is only recorded here. Field's assign callback captures the member by reference, so
  // the member must stay at its address until the entry is resolved or dropped.
  Pending p;
  p.kind = Pending::Reference;
  p.owner = owner_;
  p.field = FieldPath(n);
  p.file = *origin_.file;
  p.pointer = Ptr(n);
  p.root = origin_.root;
  p.path = it->get<std::string>();
  p.assign = access.assign;
  // Left empty for a plain object reference; set only when the target must be a component of a
  // given type.
  if (!access.toObject) p.typeName = ReadableType(access.typeName);
  b_->pending_.push_back(std::move(p));
}

void Reader::Array(const char* n, const ArrayAccess& access) {
  const json* j = Take(n);
  if (!j) return;
  if (!j->is_array()) return Wrong(n, "an array", *j);
  DropPending(FieldPath(n), true);
  // Resizing comes before any element is read, so references queued by the elements point into the
  // final storage.
  access.resize(j->size());
  const std::string ptr = Ptr(n);
  const std::string field = FieldPath(n);
  // A fixed-size table keeps its size whatever it is asked to take; only its own entries
  // are read.
  const size_t size = access.size();
  // A size mismatch is reported, yet the entries both sides have are still read: three values for
  // a table of two give one error and two elements.
  if (size != j->size())
    Error(ptr, "expected an array of " + std::to_string(size) + (size == 1 ? " entry" : " entries") + ", got " +
                   std::to_string(j->size()));
  for (size_t i = 0; i < std::min(size, j->size()); ++i) {
    // Element mode makes the reader answer to the name "" with the value itself. The index goes
    // into both the pointer and the field path, as in "/targets/0", which lets DropPending find it
    // later.
    Reader elem(b_, loose_, (*j)[i], ChildPointer(ptr, i), origin_, owner_, field + "/" + std::to_string(i),
                overriding_, true);
    access.element(i, elem);
  }
}

void Reader::Record(const char* n, const std::function<void(Fields&)>& describe) {
  const json* j = Take(n);
  if (!j) return;
  if (!j->is_object()) return Wrong(n, "an object", *j);
  Reader sub(b_, loose_, *j, Ptr(n), origin_, owner_, FieldPath(n), overriding_, false);
  describe(sub);
  // The nested object checks its own leftover keys, since the outer reader counts the whole record
  // as one taken key. An array element has an empty name and is called "this record".
  sub.Finish(*n ? std::string("'") + n + "'" : std::string("this record"));
}

void Reader::Bindings(const char* n, std::vector<EventBinding>& bindings) {
  if (Refused(n, "event bindings")) return;
  const json* j = Take(n);
  if (!j) return;
  if (!j->is_array()) return Wrong(n, "an array of {\"target\": \"path\", \"method\": \"Name\"}", *j);
  // Must run before clear: queued entries hold pointers to elements of this vector.
  DropPending(FieldPath(n), true);
  bindings.clear();
  bindings.reserve(j->size());
  const std::string ptr = Ptr(n);
  for (size_t i = 0; i < j->size(); ++i) {
    const json& e = (*j)[i];
    const std::string ep = ChildPointer(ptr, i);
    if (!e.is_object()) {
      Error(ep, "expected {\"target\": \"path\", \"method\": \"Name\"}, got " + Got(e));
      continue;
    }
    Pending p;
    p.kind = Pending::Binding;
    EventBinding b;
    // Problems only mark the entry, so one pass reports as many as it finds before the entry is
    // skipped.
    bool ok = true;
    for (auto& [k, v] : e.items()) {
      if (k == "target" || k == "method" || k == "component") {
        if (!v.is_string()) {
          Error(ChildPointer(ep, k), "expected a string, got " + Got(v));
          ok = false;
        } else if (k == "target") {
          p.path = v.get<std::string>();
        } else if (k == "method") {
          b.method = v.get<std::string>();
        } else {
          p.component = v.get<std::string>();
        }
      } else if (k == "arg") {
        // The JSON number form decides the stored type: 3 stays an int, while 3.0 and integers
        // outside the int range, such as 3000000000, become floats.
        if (v.is_null())
          b.arg = std::monostate{};
        else if (v.is_boolean())
          b.arg = v.get<bool>();
        else if (v.is_number_integer() && v.get<double>() >= std::numeric_limits<int>::min() &&
                 v.get<double>() <= std::numeric_limits<int>::max())
          b.arg = v.get<int>();
        else if (v.is_number())
          b.arg = v.get<float>();
        else if (v.is_string())
          b.arg = v.get<std::string>();
        else {
          Error(ChildPointer(ep, k), "expected a number, boolean or string, got " + Got(v));
          ok = false;
        }
      } else {
        Error(ChildPointer(ep, k),
                 "unknown key '" + k + "' in a binding (keys: target, method, arg, component)");
        ok = false;
      }
    }
    if (!e.contains("target")) {
      Error(ep, "binding needs a \"target\" path");
      ok = false;
    }
    if (!e.contains("method")) {
      Error(ep, "binding needs a \"method\" name");
      ok = false;
    }
    if (!ok) continue;
    // The binding is stored before the Pending entry takes its address. Rejected entries are never
    // pushed, so a binding's position can be lower than its index in the file.
    bindings.push_back(std::move(b));
    p.owner = owner_;
    // Uses the index in the file, matching the error pointer, rather than the position in
    // bindings.
    p.field = FieldPath(n) + "/" + std::to_string(i);
    p.file = *origin_.file;
    p.pointer = ep;
    p.root = origin_.root;
    p.binding = &bindings.back();  // stable: reserved above
    b_->pending_.push_back(std::move(p));
  }
}

}  // namespace scenefile

namespace SceneFile {

using scenefile::json;
using scenefile::Escape;
using scenefile::Origin;
using scenefile::Reader;

std::string ChildPointer(const std::string& base, std::string_view key) { return base + "/" + Escape(key); }
std::string ChildPointer(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

std::string Got(const json& v) {
  if (v.is_null()) return "null";
  if (v.is_object()) return "an object";
  if (v.is_array()) return "an array";
  std::string text = v.dump();
  // 37 characters plus "..." keeps the quoted text at 40, so a long string cannot flood the
  // message.
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  if (v.is_string()) return "string " + text;
  if (v.is_boolean()) return "boolean " + text;
  return "number " + text;
}

// Returns true when this call added no errors; entries already in the caller's list do not count.
// Without a list, errors go to the log. Fields that read correctly are still assigned when others
// fail.
bool ReadFields(const json& object, const std::function<void(Fields&)>& describe, const std::string& file,
                const std::string& pointer, std::vector<LoadError>* errors, const ReadOptions& options) {
  std::vector<LoadError> local;
  std::vector<LoadError>& errs = errors ? *errors : local;
  const size_t before = errs.size();
  if (!object.is_object()) {
    errs.push_back({file, pointer, "expected an object, got " + Got(object)});
  } else {
    // With no Builder, owner or root, only plain data can be read. Origin keeps a pointer to file,
    // which outlives the reader because both end within this call.
    Reader r(nullptr, &errs, object, pointer, Origin{&file, nullptr}, nullptr, "", false, false);
    describe(r);
    if (!options.allowExtraKeys) r.Finish(options.what);
  }
  if (!errors)
    for (auto& e : local) Log::Error("{}", e.message());
  return errs.size() == before;
}

}  // namespace SceneFile

}  // namespace brim
