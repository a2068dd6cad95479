#pragma once
// A headless engine with one full-HD canvas and helpers that place widgets by canvas rect
// and drive the pointer frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"

namespace brim {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    e.screen().width = 1920;
    e.screen().height = 1080;
    canvasObj = e.CreateObject("Canvas");
    canvas = canvasObj->AddComponent<Canvas>();
  }

  UIEventSystem& es() { return e.System<UIEventSystem>(); }

  // An object whose rect is (x, y, w, h) in its parent's space, top-left pinned.
  GameObject* Widget(const std::string& name, GameObject* parent, Rect r) {
    GameObject* o = e.CreateObject(name, parent ? parent : canvasObj);
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = glm::vec2(0.0f);
    rt->pivot = glm::vec2(0.0f);
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeDelta = {r.w, r.h};
    return o;
  }
  GameObject* Panel(const std::string& name, GameObject* parent, Rect r) {
    GameObject* o = Widget(name, parent, r);
    o->AddComponent<UIImage>();
    return o;
  }
  // A button with an image; counts its clicks.
  Button* MakeButton(const std::string& name, GameObject* parent, Rect r, int* clicks) {
    GameObject* o = Panel(name, parent, r);
    auto* b = o->AddComponent<Button>();
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  void Frame() { e.Step(1.0f / 60.0f); }
  void Down(glm::vec2 p) {
    e.input().SetPointer(p);
    e.input().SetPointerButton(true);
    Frame();
  }
  void MoveTo(glm::vec2 p) {
    e.input().SetPointer(p);
    Frame();
  }
  void Up(glm::vec2 p) {
    e.input().SetPointer(p);
    e.input().SetPointerButton(false);
    Frame();
  }
  void Click(glm::vec2 p) {
    Down(p);
    Up(p);
  }

  Engine e;
  GameObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace brim
