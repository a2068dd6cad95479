#pragma once
// Scene files name component types ("TransitionController"); the registry makes them. Each
// class registers under the name its BRIM_COMPONENT declaration gives it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brim {

class Component;

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  template <class T>
  static void Register() {
    Add(T::kTypeName, [] { return std::make_unique<T>(); });
  }
  static void Add(const std::string& type, Factory f);
  static std::unique_ptr<Component> Create(const std::string& type);
  static bool Has(const std::string& type);
  static std::vector<std::string> Types();
};

}  // namespace brim
