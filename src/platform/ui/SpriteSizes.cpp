/*
 * Keeps one process-wide table of sprite sizes by name and answers lookups with a default when a
 * name is absent.
 */
#include "platform/ui/SpriteSizes.h"

#include <map>

namespace brim {
namespace {
// Built on first use. The transparent comparator lets Get search by string_view without making a
// string.
std::map<std::string, glm::vec2, std::less<>>& Table() {
  static std::map<std::string, glm::vec2, std::less<>> t;
  return t;
}
}  // namespace

void SpriteSizes::Set(const std::string& name, glm::vec2 size) { Table()[name] = size; }

glm::vec2 SpriteSizes::Get(std::string_view name) {
  auto it = Table().find(name);
  return it == Table().end() ? kDefault : it->second;
}

void SpriteSizes::Clear() { Table().clear(); }

}  // namespace brim
