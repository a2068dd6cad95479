/*
 * Keeps one process-wide table from type names to factories, filled by registration and read when
 * components are made by name.
 */
#include "platform/engine/ComponentRegistry.h"

#include <map>

#include "platform/engine/Component.h"

namespace brim {
namespace {
// Built on first use, so registering during static initialisation works in whatever order the
// source files start.
std::map<std::string, ComponentRegistry::Factory>& Factories() {
  static std::map<std::string, ComponentRegistry::Factory> f;
  return f;
}
}  // namespace

// Registering a name again replaces its factory.
void ComponentRegistry::Add(const std::string& type, Factory f) { Factories()[type] = std::move(f); }

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& type) {
  auto it = Factories().find(type);
  return it == Factories().end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(const std::string& type) { return Factories().count(type) > 0; }

std::vector<std::string> ComponentRegistry::Types() {
  std::vector<std::string> out;
  for (auto& [k, v] : Factories()) out.push_back(k);
  return out;
}

}  // namespace brim
