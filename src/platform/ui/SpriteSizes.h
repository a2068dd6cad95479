#pragma once
// Native sizes of the generated sprites, by name ("panel", "icon/coin"). The sprite
// generator registers what it makes; an unknown sprite is 100 x 100.
#include <glm/glm.hpp>

#include <string>
#include <string_view>

namespace brim {

class SpriteSizes {
 public:
  static constexpr glm::vec2 kDefault{100.0f, 100.0f};
  static void Set(const std::string& name, glm::vec2 size);
  static glm::vec2 Get(std::string_view name);
  static void Clear();
};

}  // namespace brim
