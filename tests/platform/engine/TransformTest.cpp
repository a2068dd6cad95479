// World position, rotation and matrix of nested transforms: reused results must be bit for
// bit what working them out afresh from the local values gives, whatever was changed since.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "support/TestWorld.h"

namespace brim {
namespace {

// The world values from scratch, the way the engine defines them.
glm::mat4 FreshWorld(const Transform& t) {
  const Transform* p = t.parent();
  return p ? FreshWorld(*p) * t.LocalMatrix() : t.LocalMatrix();
}
glm::quat FreshRotation(const Transform& t) {
  const Transform* p = t.parent();
  return p ? FreshRotation(*p) * t.localRotation : t.localRotation;
}

template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void ExpectFresh(const Transform& t, const std::string& step) {
  const glm::mat4 world = FreshWorld(t);
  EXPECT_TRUE(Same(t.WorldMatrix(), world)) << step;
  EXPECT_TRUE(Same(t.rotation(), FreshRotation(t))) << step;
  const Transform* p = t.parent();
  const glm::vec3 pos = p ? glm::vec3(FreshWorld(*p) * glm::vec4(t.localPosition, 1.0f)) : t.localPosition;
  EXPECT_TRUE(Same(t.position(), pos)) << step;
}

struct Change {
  const char* name;
  std::function<void(std::vector<GameObject*>&)> apply;
};

// Root, child, grandchild; each change is made by writing the fields directly (as game code
// does) after every level's world values were read once, then all three are read again.
TEST(TransformTest, ReadsFollowEveryChange) {
  TestWorld w;
  std::vector<GameObject*> o = {w.Create("root")};
  o.push_back(w.Create("child", o[0]));
  o.push_back(w.Create("grandchild", o[1]));
  o[0]->transform().localPosition = {1, 2, 3};
  o[1]->transform().SetLocalEulerAngles({10, 20, 30});
  o[2]->transform().localPosition = {0, 0, 4};
  const std::vector<Change> changes = {
      {"root moves", [](auto& o) { o[0]->transform().localPosition.x += 5; }},
      {"root turns", [](auto& o) { o[0]->transform().Rotate({0, 45, 0}); }},
      {"root scales", [](auto& o) { o[0]->transform().localScale = {2, 2, 2}; }},
      {"child moves", [](auto& o) { o[1]->transform().localPosition.z -= 1; }},
      {"grandchild turns", [](auto& o) { o[2]->transform().Rotate({5, 0, 0}); }},
      {"child set to a world position", [](auto& o) { o[1]->transform().SetPosition({7, 8, 9}); }},
      {"grandchild to the root", [](auto& o) { o[2]->SetParent(o[0], true); }},
      {"grandchild to the scene root", [](auto& o) { o[2]->SetParent(nullptr); }},
      {"grandchild under the child again", [](auto& o) { o[2]->SetParent(o[1]); }},
      {"root's parent replaced by a new one",
       [&w](auto& o) {
         GameObject* top = w.Create("top");
         top->transform().localPosition = {-3, 0, 0};
         o[0]->SetParent(top);
       }},
      {"nothing", [](auto&) {}},
  };
  for (auto& t : o) t->transform().WorldMatrix();
  for (const Change& c : changes) {
    c.apply(o);
    for (auto* x : o) ExpectFresh(x->transform(), c.name);
  }
}

}  // namespace
}  // namespace brim
