// What keyboard focus costs a frame, on a menu-sized canvas (8 pages of 12 labelled
// buttons in scroll rows, a header and a modal layer: about 420 UI objects), headless:
//  - BM_UiFrameIdle: an engine frame with the pointer resting and nobody using the keys.
//  - BM_UiFrameFocusShown: the same with the focus shown (kept on screen every frame).
//  - BM_UiFocusMove: one arrow press: the geometry search among the reachable widgets.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/CancelHandler.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"

namespace brim {
namespace {

GameObject* Box(Engine& e, const std::string& name, GameObject* parent, Rect r) {
  GameObject* o = e.CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = rt->pivot = glm::vec2(0.0f);
  rt->anchoredPosition = {r.x, r.y};
  rt->sizeDelta = {r.w, r.h};
  return o;
}

struct Menu {
  Engine e;
  Menu() {
    Log::SetConsoleLevel(LogLevel::Error);
    e.screen().width = 1280;
    e.screen().height = 720;
    GameObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CancelHandler>();
    for (int h = 0; h < 4; ++h) {
      GameObject* b = Box(e, "Header" + std::to_string(h), canvas, {1000.0f + 200 * h, 20, 180, 60});
      b->AddComponent<UIImage>();
      b->AddComponent<Button>();
    }
    for (int p = 0; p < 8; ++p) {
      GameObject* page = Box(e, "Page" + std::to_string(p), canvas, {0, 100, 1920, 980});
      page->AddComponent<CancelHandler>();
      page->SetActive(p == 0);
      for (int r = 0; r < 3; ++r) {
        GameObject* row = Box(e, "Row" + std::to_string(r), page, {40, 40.0f + 300 * r, 1840, 260});
        for (int i = 0; i < 4; ++i) {
          GameObject* b = Box(e, "Button" + std::to_string(i), row, {460.0f * i, 0, 420, 240});
          b->AddComponent<UIImage>();
          b->AddComponent<Button>();
          Box(e, "Label", b, {0, 0, 420, 240})->AddComponent<Text>()->SetText("RACE");
          Box(e, "Icon", b, {20, 20, 60, 60})->AddComponent<UIImage>()->raycastTarget = false;
        }
      }
    }
    e.RunFrames(2);
  }
};

void BM_UiFrameIdle(benchmark::State& state) {
  Menu m;
  m.e.input().SetPointer({300, 400});
  for (auto _ : state) m.e.Step(1.0f / 60.0f);
}
BENCHMARK(BM_UiFrameIdle)->Unit(benchmark::kMicrosecond);

void BM_UiFrameFocusShown(benchmark::State& state) {
  Menu m;
  m.e.System<UIEventSystem>().Move(MoveDirection::Down);
  for (auto _ : state) m.e.Step(1.0f / 60.0f);
  state.counters["reachable"] = static_cast<double>(m.e.System<UIEventSystem>().NavigableSelectables().size());
}
BENCHMARK(BM_UiFrameFocusShown)->Unit(benchmark::kMicrosecond);

void BM_UiFocusMove(benchmark::State& state) {
  Menu m;
  UIEventSystem& es = m.e.System<UIEventSystem>();
  es.Move(MoveDirection::Down);
  int i = 0;
  for (auto _ : state) es.Move((i++ / 3) % 2 ? MoveDirection::Left : MoveDirection::Right);
}
BENCHMARK(BM_UiFocusMove)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brim

BENCHMARK_MAIN();
