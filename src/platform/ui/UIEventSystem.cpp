#include "platform/ui/UIEventSystem.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/ui/CancelHandler.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

namespace brim {
namespace {

PointerHandler* AsHandler(Component* c) { return dynamic_cast<PointerHandler*>(c); }

InputField* AsField(Selectable* s) { return detail::CastComponent<InputField>(s); }

// Depth first from the top of the drawing order: later children, then the object itself.
Graphic* Visit(GameObject* o, const RectFrame& frame, glm::vec2 p, bool blocks) {
  if (!o->activeInHierarchy() || o->destroyed()) return nullptr;
  // The groups are read before the children so that the result passes down. A group with
  // ignoreParentGroups starts afresh: under a parent that does not block, it can turn hits back on
  // for its own subtree.
  for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
    if (g->enabled()) blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
  // A miss here ends the whole subtree, this object's own graphic included, even if a child's rect
  // reaches outside the mask.
  for (RectMask2D* m : o->GetComponents<RectMask2D>())
    if (m->enabled() && !frame.Contains(p)) return nullptr;
  const auto& kids = o->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    GameObject* ch = *it;
    if (!ch->activeInHierarchy()) continue;
    if (Graphic* g = Visit(ch, RectTransform::ChildFrame(frame, ch->GetComponent<RectTransform>()), p, blocks))
      return g;
  }
  // This is tested only after the children, since one of them may have turned blocking on again
  // for itself.
  if (!blocks) return nullptr;
  for (Graphic* g : o->GetComponents<Graphic>())
    if (g->enabled() && g->raycastTarget && frame.Contains(p)) return g;
  return nullptr;
}

}  // namespace

void UIEventSystem::RegisterCanvas(Canvas* c) {
  if (!c) return;
  // Zero means not yet numbered. The number is given once, so a canvas that is unregistered and
  // registered again keeps its place among equals.
  if (c->registrationOrder_ == 0) c->registrationOrder_ = ++nextCanvasOrder_;
  std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
  for (auto& r : canvases_)
    if (r.get() == c) return;
  canvases_.push_back(c);
}

void UIEventSystem::UnregisterCanvas(Canvas* c) {
  std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

std::vector<Canvas*> UIEventSystem::Canvases() const {
  std::vector<Canvas*> out;
  for (auto& r : canvases_)
    if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  // Highest sortingOrder comes first, and of equals the one numbered later: orders 0, 5, 5 with
  // numbers 1, 2, 3 come out as 3, 2, 1.
  std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
    return a->registrationOrder() > b->registrationOrder();
  });
  return out;
}

Graphic* UIEventSystem::RaycastGraphic(glm::vec2 screenPos) const {
  for (Canvas* c : Canvases())
    if (Graphic* g = Visit(c->gameObject(), c->rootFrame(), c->ScreenToCanvas(screenPos), true)) return g;
  return nullptr;
}

GameObject* UIEventSystem::HitTest(glm::vec2 screenPos) const {
  Graphic* g = RaycastGraphic(screenPos);
  return g ? g->gameObject() : nullptr;
}

// Press and drag are looked up separately, so an inner widget can take the press while a container
// above it takes the drag. A null start gives null.
Component* UIEventSystem::FindHandler(GameObject* o, bool drag) {
  for (; o; o = o->parent())
    for (auto& c : o->components())
      if (c->isActiveAndEnabled())
        if (PointerHandler* h = AsHandler(c.get()); h && (drag ? h->HandlesDrag() : h->HandlesPress()))
          return c.get();
  return nullptr;
}

void UIEventSystem::SetSelected(Selectable* s) {
  Selectable* old = selected_.get();
  if (old == s) return;
  // The new selection is stored before OnDeselect runs. That handler may select something else, so
  // OnSelect is called only if s is still the selected one.
  selected_ = s;
  if (old) old->OnDeselect();
  if (s && selected_.get() == s) s->OnSelect();
}

void UIEventSystem::HoldInput(Component* by) {
  if (!by) return;
  for (const Ref<Component>& h : holds_)
    if (h.get() == by) return;
  holds_.push_back(by);
}

void UIEventSystem::ReleaseInput(Component* by) {
  std::erase_if(holds_, [by](const Ref<Component>& h) { return !h || h.get() == by; });
}

bool UIEventSystem::inputHeld() const {
  std::erase_if(holds_, [](const Ref<Component>& h) { return !h; });
  return !holds_.empty();
}

void UIEventSystem::PushText(std::string utf8) { engine_.input().TypeText(std::move(utf8)); }
void UIEventSystem::PushBackspace() { engine_.input().PressKey(Key::Backspace); }
void UIEventSystem::PushSubmit() { engine_.input().PressKey(Key::Return); }

// --- focus ---

// What the focus can reach this frame: available selectables and visible cancel handlers of
// the active root canvases, in drawing order (bottom canvas first, parents before children).
struct UIEventSystem::Scan {
  struct Item {
    Selectable* s;
    Rect screen;
    long order;
    long end = 0;  // the last drawing-order number inside its subtree
  };
  struct Handler {
    CancelHandler* h;
    int depth;
    long order;
  };
  std::vector<Item> items;
  std::vector<Handler> handlers;
  std::unordered_map<const GameObject*, long> orderOf;
  CancelHandler* modal = nullptr;

  static bool Within(const GameObject* o, const CancelHandler* scope) {
    if (!scope) return true;
    for (const GameObject* x = o; x; x = x->parent())
      if (x == scope->gameObject()) return true;
    return false;
  }
  const Item* Find(const Selectable* s) const {
    for (const Item& i : items)
      if (i.s == s) return &i;
    return nullptr;
  }
  bool Available(const Selectable* s) const {
    const Item* i = Find(s);
    return i && Within(s->gameObject(), modal);
  }
  // Items the keys may focus: inside the modal, navigation not switched off.
  std::vector<const Item*> Navigable() const {
    std::vector<const Item*> out;
    for (const Item& i : items)
      if (i.s->navigationMode != NavigationMode::None && Within(i.s->gameObject(), modal)) out.push_back(&i);
    return out;
  }
  CancelHandler* Target(bool fromPad) const {
    const Handler* best = nullptr;
    for (const Handler& h : handlers) {
      if (!Within(h.h->gameObject(), modal) || (fromPad && !h.h->padCancels)) continue;
      if (!best || h.depth >= best->depth) best = &h;  // later in drawing order wins a tie
    }
    return best ? best->h : nullptr;
  }
};

namespace {

// Fades below this count as hidden.
constexpr float kHiddenAlpha = 0.01f;

void ScanObject(GameObject* o, int depth, float alpha, bool blocks, Canvas* canvas, long& order, UIEventSystem::Scan& scan) {
  auto& items = scan.items;
  auto& handlers = scan.handlers;
  if (!o->activeInHierarchy() || o->destroyed()) return;
  for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
    if (g->enabled()) {
      alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
      blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
    }
  if (alpha < kHiddenAlpha || !blocks) return;
  scan.orderOf[o] = ++order;
  const size_t mine = items.size();
  for (auto& c : o->components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* s = detail::CastComponent<Selectable>(c.get()); s && s->IsInteractable()) {
      const Rect r = RectTransform::FrameOf(o).Bounds();
      if (r.w > 0.0f && r.h > 0.0f) {
        const glm::vec2 a = canvas->CanvasToScreen(r.min()), b = canvas->CanvasToScreen(r.max());
        items.push_back({s, Rect{a.x, a.y, b.x - a.x, b.y - a.y}, order});
      }
    } else if (auto* h = detail::CastComponent<CancelHandler>(c.get())) {
      handlers.push_back({h, depth, order});
    }
  }
  const size_t mineEnd = items.size();
  for (GameObject* ch : o->children()) ScanObject(ch, depth + 1, alpha, blocks, canvas, order, scan);
  for (size_t i = mine; i < mineEnd; ++i) items[i].end = order;
}

glm::vec2 DirOf(MoveDirection d) {
  switch (d) {
    case MoveDirection::Up: return {0, -1};
    case MoveDirection::Down: return {0, 1};
    case MoveDirection::Left: return {-1, 0};
    case MoveDirection::Right: return {1, 0};
  }
  return {0, 0};
}

// The middle of the rect's edge that faces `dir`.
glm::vec2 EdgePoint(const Rect& r, glm::vec2 dir) { return r.center() + dir * glm::vec2(r.w, r.h) * 0.5f; }

}  // namespace

UIEventSystem::Scan UIEventSystem::ScanUi() const {
  Scan s;
  long order = 0;
  std::vector<Canvas*> cs = Canvases();  // topmost first
  for (auto it = cs.rbegin(); it != cs.rend(); ++it)
    ScanObject((*it)->gameObject(), 0, 1.0f, true, *it, order, s);
  for (const Scan::Handler& h : s.handlers)
    if (h.h->modal) s.modal = h.h;  // the last one is drawn on top
  return s;
}

bool UIEventSystem::CoveredAt(const Scan& s, const Selectable* sel, const Rect& screen, long end) const {
  // Scrolled out of its view: whatever is drawn there now, focusing it scrolls it back.
  if (Canvas* c = RectTransform::RootCanvasOf(sel->gameObject())) {
    const glm::vec2 p = c->ScreenToCanvas(screen.center());
    for (GameObject* o = sel->gameObject()->parent(); o; o = o->parent())
      if (auto* m = o->GetComponent<RectMask2D>(); m && m->enabled() && !RectTransform::FrameOf(o).Contains(p))
        return false;
  }
  Graphic* g = RaycastGraphic(screen.center());
  if (!g) return false;  // off screen, or clipped by a scroll view: nothing is over it
  GameObject* hit = g->gameObject();
  if (FindHandler(hit, false) == sel) return false;
  for (GameObject* x = hit; x; x = x->parent())
    if (x == sel->gameObject()) return false;
  auto it = s.orderOf.find(hit);
  return it == s.orderOf.end() || it->second > end;  // drawn above it, or an unseen blocker
}

bool UIEventSystem::Covered(const Scan& s, const Selectable* sel) const {
  const Scan::Item* i = s.Find(sel);
  return i && CoveredAt(s, sel, i->screen, i->end);
}

std::vector<Selectable*> UIEventSystem::NavigableSelectables() const {
  Scan s = ScanUi();
  std::vector<Selectable*> out;
  for (const Scan::Item* i : s.Navigable()) out.push_back(i->s);
  return out;
}

CancelHandler* UIEventSystem::CancelTarget(bool fromPad) const { return ScanUi().Target(fromPad); }
CancelHandler* UIEventSystem::ActiveModal() const { return ScanUi().modal; }

Selectable* UIEventSystem::focusShown() const {
  Selectable* s = selected_.get();
  if (!keyboardMode_ || !s || s->navigationMode == NavigationMode::None || !s->isActiveAndEnabled()) return nullptr;
  return s;
}

Selectable* UIEventSystem::FindNeighbour(Selectable* from, MoveDirection d) const {
  if (!from || from->navigationMode == NavigationMode::None) return nullptr;
  Scan s = ScanUi();
  if (Selectable* e = from->explicitNeighbour(d); e && e != from && e->navigationMode != NavigationMode::None &&
                                                   s.Available(e) && !Covered(s, e))
    return e;
  const NavigationMode mode = from->navigationMode;
  const bool vertical = d == MoveDirection::Up || d == MoveDirection::Down;
  if (mode == NavigationMode::Explicit || (mode == NavigationMode::Horizontal && vertical) ||
      (mode == NavigationMode::Vertical && !vertical))
    return nullptr;
  const Scan::Item* me = s.Find(from);
  if (!me) return nullptr;
  const glm::vec2 dir = DirOf(d);
  const glm::vec2 origin = EdgePoint(me->screen, dir);
  // Ahead of the facing edge; the cost is the distance ahead plus twice the sideways gap
  // (zero while the rects overlap sideways), so the same row or column wins over a
  // nearer diagonal.
  const int side = (d == MoveDirection::Up || d == MoveDirection::Down) ? 0 : 1;
  Selectable* best = nullptr;
  float bestCost = 0.0f;
  for (const Scan::Item* c : s.Navigable()) {
    if (c->s == from) continue;
    const float ahead = glm::dot(dir, c->screen.center() - origin);
    if (ahead <= 0.0f) continue;
    const float lo = c->screen.min()[side], hi = c->screen.max()[side];
    const float gap = std::max({0.0f, lo - origin[side], origin[side] - hi});
    const float cost = ahead + 2.0f * gap;
    if ((!best || cost < bestCost) && !CoveredAt(s, c->s, c->screen, c->end)) {
      bestCost = cost;
      best = c->s;
    }
  }
  return best;
}

Selectable* UIEventSystem::FirstSelectable() const {
  Scan s = ScanUi();
  std::vector<const Scan::Item*> nav = s.Navigable();
  std::erase_if(nav, [&](const Scan::Item* i) { return CoveredAt(s, i->s, i->screen, i->end); });
  if (nav.empty()) return nullptr;
  // The current screen (the subtree of the handler Cancel would reach) first.
  if (CancelHandler* screen = s.Target(false)) {
    std::vector<const Scan::Item*> inScreen;
    for (const Scan::Item* i : nav)
      if (Scan::Within(i->s->gameObject(), screen)) inScreen.push_back(i);
    if (!inScreen.empty()) nav = std::move(inScreen);
  }
  for (const Scan::Item* i : nav)
    if (i->s->firstSelected) return i->s;
  // Reading order: the top row, then the left.
  const Scan::Item* best = nav.front();
  for (const Scan::Item* i : nav) {
    const float dy = i->screen.y - best->screen.y;
    const float rowTolerance = 0.5f * std::min(i->screen.h, best->screen.h);
    if (dy < -rowTolerance || (std::fabs(dy) <= rowTolerance && i->screen.x < best->screen.x)) best = i;
  }
  return best->s;
}

void UIEventSystem::Focus(Selectable* s) {
  SetSelected(s);
  if (!s || selected_.get() != s) return;
  // An item of a scroll view scrolls into sight.
  for (GameObject* o = s->gameObject()->parent(); o; o = o->parent())
    if (auto* sr = o->GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled() && sr->content) {
      bool inside = false;
      for (GameObject* x = s->gameObject(); x && !inside; x = x->parent()) inside = x == sr->content->gameObject();
      if (inside) {
        // With room for the focus ring drawn around it (about 18 canvas units outside).
        constexpr float kRingReach = 20.0f;
        Rect b = RectTransform::FrameOf(s->gameObject()).Bounds();
        b = {b.x - kRingReach, b.y - kRingReach, b.w + 2 * kRingReach, b.h + 2 * kRingReach};
        sr->Reveal(b);
        break;
      }
    }
}

void UIEventSystem::Land(const Scan& s) {
  // With nothing in reach (a curtain over all), a widget still there keeps the focus.
  Selectable* first = FirstSelectable();
  if (first || !selected_ || !s.Available(selected_.get())) Focus(first);
}

bool UIEventSystem::Reveal(const Scan& s) {
  if (!revealFirst_) return false;
  revealFirst_ = false;
  keyboardMode_ = true;
  if (!selected_ || !s.Available(selected_.get())) Land(s);
  return true;
}

bool UIEventSystem::Move(MoveDirection d) {
  Scan s = ScanUi();
  if (Reveal(s)) return selected_.get() != nullptr;
  keyboardMode_ = true;
  Selectable* cur = selected_.get();
  if (!cur || !s.Available(cur) || cur->navigationMode == NavigationMode::None || Covered(s, cur)) {
    Land(s);
    return selected_.get() != nullptr;
  }
  if (cur->OnMove(d)) return true;
  Selectable* next = FindNeighbour(cur, d);
  if (!next) return false;
  Focus(next);
  return true;
}

bool UIEventSystem::Submit() {
  const Scan scan = ScanUi();
  if (Reveal(scan)) return false;
  keyboardMode_ = true;
  Selectable* s = selected_.get();
  if (!s || s->navigationMode == NavigationMode::None || !scan.Available(s)) {
    // The first press only shows where the focus is.
    Land(scan);
    return false;
  }
  if (Covered(scan, s)) return false;  // under a pop-up or a curtain: a tap would not reach it
  if (auto* field = AsField(s)) {
    if (field->isFocused()) field->Submit();
    else if (padSubmit_) field->ActivateFromPad();
    else field->ActivateInputField();
    return true;
  }
  // A click, as a tap would deliver it.
  PointerEventData e;
  if (auto* rt = s->gameObject()->GetComponent<RectTransform>(); rt) e.position = e.pressPosition = rt->screenRect().center();
  if (s->IsInteractable()) {
    lastClicked_ = s->gameObject();
    ++clickCount_;
  }
  static_cast<PointerHandler*>(s)->OnPointerClick(e);
  return true;
}

CancelHandler* UIEventSystem::Cancel(CancelSource from) {
  if (from != CancelSource::PadBack) keyboardMode_ = true;
  const bool pad = from == CancelSource::Pad || from == CancelSource::PadBack;
  CancelHandler* h = ScanUi().Target(pad);
  if (h) {
    h->Cancel();
    return h;
  }
  if ((from == CancelSource::Escape || from == CancelSource::PadBack) && onUnhandledCancel) onUnhandledCancel(from);
  return nullptr;
}

// An editing key for the field being edited; false when the key is not one.
bool UIEventSystem::EditKey(const KeyboardEvent& ev) {
  auto* field = AsField(selected_.get());
  if (!field || !field->isFocused()) return false;
  if (!ev.text.empty()) {
    field->TypeText(ev.text);
    return true;
  }
  switch (ev.key) {
    case Key::Left: field->MoveCaret(-1); return true;
    case Key::Right: field->MoveCaret(1); return true;
    case Key::Home: field->MoveCaretToStart(); return true;
    case Key::End: field->MoveCaretToEnd(); return true;
    case Key::Backspace: field->Backspace(); return true;
    case Key::Delete: field->Delete(); return true;
    case Key::Return:
      if (!ev.repeat) field->Submit();
      return true;
    case Key::Escape:
      if (!ev.repeat) field->CancelEdit();
      return true;
    case Key::Up:
    case Key::Down:
      field->Submit();  // leaving the field ends the edit, then the focus moves on
      return false;
    default:
      return true;  // letters and Space arrive as text
  }
}

bool UIEventSystem::Guarded() {
  const double now = engine_.time().unscaledTime;
  if (now >= guardUntil_) return false;
  guardUntil_ = now + dialogueGuard;  // a run of quick presses goes on being eaten
  return true;
}

void UIEventSystem::KeyEvents() {
  const std::vector<KeyboardEvent> events = engine_.input().keyEvents();  // handlers may feed more
  for (const KeyboardEvent& ev : events) {
    if (EditKey(ev)) continue;
    if (!ev.text.empty()) continue;  // typing with no field being edited goes nowhere
    if (!ev.repeat && ev.key != Key::Unknown && (ev.key < Key::F1 || ev.key > Key::F12) && Guarded()) continue;
    if (!ev.repeat && ev.key != Key::Unknown && (ev.key < Key::F1 || ev.key > Key::F12)) ShowFocusForKeys();
    switch (ev.key) {
      case Key::Up: Move(MoveDirection::Up); break;
      case Key::Down: Move(MoveDirection::Down); break;
      case Key::Left: Move(MoveDirection::Left); break;
      case Key::Right: Move(MoveDirection::Right); break;
      case Key::Return:
      case Key::Space:
        if (!ev.repeat) Submit();  // a held key presses once
        break;
      case Key::Escape:
        if (!ev.repeat) Cancel(CancelSource::Escape);
        break;
      case Key::Backspace:
        if (!ev.repeat) Cancel(CancelSource::Backspace);
        break;
      default: break;
    }
  }
}

void UIEventSystem::ShowFocusForKeys() {
  // Reveal() decides about the moves and presses; other keys show the focus where it is.
  if (!revealFirst_) keyboardMode_ = true;
}

void UIEventSystem::PadInput() {
  Input& in = engine_.input();
  if (!in.padConnected()) {
    for (Repeat& r : repeat_) r.held = false;
    return;
  }
  bool anyDown = false;
  for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
    if (in.GetPadButtonDown(static_cast<PadButton>(b))) anyDown = true;
  if (anyDown && Guarded()) {
    for (Repeat& r : repeat_) r.held = true, r.next = 1e300;
    return;
  }
  if (anyDown) ShowFocusForKeys();
  if (in.GetPadButtonDown(PadButton::South)) {
    if (auto* f = AsField(selected_.get()); f && f->isFocused()) {
      f->Submit();
    } else {
      padSubmit_ = true;
      Submit();
      padSubmit_ = false;
    }
  }
  if (in.GetPadButtonDown(PadButton::East)) {
    if (auto* f = AsField(selected_.get()); f && f->isFocused()) f->CancelEdit();
    else Cancel(CancelSource::Pad);
  }
  if (in.GetPadButtonDown(PadButton::Back)) Cancel(CancelSource::PadBack);
  const float x = in.GetPadAxis(PadAxis::LeftX), y = in.GetPadAxis(PadAxis::LeftY);
  const bool held[4] = {
      in.GetPadButton(PadButton::DpadUp) || y < -stickThreshold,
      in.GetPadButton(PadButton::DpadDown) || y > stickThreshold,
      in.GetPadButton(PadButton::DpadLeft) || x < -stickThreshold,
      in.GetPadButton(PadButton::DpadRight) || x > stickThreshold,
  };
  const double now = engine_.time().unscaledTime;
  for (int i = 0; i < 4; ++i) {
    Repeat& r = repeat_[i];
    if (!held[i]) {
      r.held = false;
      continue;
    }
    if (!r.held) {
      r.held = true;
      r.next = now + repeatDelay;
    } else if (now + 1e-6 >= r.next) {
      r.next += repeatInterval;
    } else {
      continue;
    }
    if (auto* f = AsField(selected_.get()); f && f->padPicking()) {
      // The picker takes up and down; left and right have nowhere to go while it is open.
      if (i < 2) f->PickChoice(i == 0 ? -1 : 1);
      continue;
    }
    if (auto* f = AsField(selected_.get()); f && f->isFocused()) f->Submit();
    Move(static_cast<MoveDirection>(i));
  }
}

void UIEventSystem::Wheel() {
  const glm::vec2 notches = engine_.input().scrollDelta();
  if (notches == glm::vec2(0.0f)) return;
  for (GameObject* o = HitTest(engine_.input().mousePosition()); o; o = o->parent())
    if (auto* sr = o->GetComponent<ScrollRect>(); sr && sr->isActiveAndEnabled()) {
      sr->OnScroll(notches);
      return;
    }
}

void UIEventSystem::Hover() {
  const Input& in = engine_.input();
  const glm::vec2 pos = in.mousePosition();
  const bool moved = pos != lastHoverPos_;
  // With the pointer where it was and nothing changed under it, the hit is the one found last
  // time; without a pointer at all (headless, keys only) there is nothing to hit.
  const long generation = engine_.treeGeneration();
  if (!in.pointerSeen() || (!moved && generation == hoverGeneration_ && !in.GetMouseButtonDown() &&
                            !in.GetMouseButtonUp() && !pointerActive_))
    return;
  hoverGeneration_ = generation;
  lastHoverPos_ = pos;
  auto* now = detail::CastComponent<Selectable>(FindHandler(HitTest(pos), false));
  Selectable* was = hovered_.get();
  if (now != was) {
    if (was) was->pointerInside_ = false;
    hovered_ = now;
    if (now) now->pointerInside_ = true;
  }
  // Only a moving pointer takes the focus: a screen sliding under a resting mouse does not
  // steal it from the keys. A press in progress and a field being edited keep it.
  if (!moved || !now || now == selected_.get() || pointerActive_) return;
  if (auto* f = AsField(selected_.get()); f && f->isFocused()) return;
  if (now->navigationMode == NavigationMode::None || !now->IsInteractable()) return;
  Focus(now);
}

void UIEventSystem::KeepFocus() {
  Selectable* sel = selected_.get();
  // Looked at even with nothing focused: a pop-up opening must take the focus.
  // The outcome depends only on the tree, the focus and the screen's size: with none of them
  // changed since the last look, there is nothing new to see.
  const Seen now{engine_.treeGeneration(), sel, keyboardMode_, revealFirst_, engine_.screen().width,
                 engine_.screen().height};
  if (now == focusSeen_) return;
  // What this look leaves behind (a focus moved, a list scrolled) is seen on the next frame.
  focusSeen_ = now;
  Scan s = ScanUi();
  CancelHandler* screen = s.Target(false);
  const bool modalOpened = s.modal && s.modal != modal_.get();
  const bool modalClosed = !s.modal && modal_;
  if (modalOpened) beforeModal_ = sel;
  const bool closedWasEmpty = modalClosed && !modalHadItems_;
  modal_ = s.modal;
  if (modalOpened) modalLanded_ = false;
  if (s.modal) modalHadItems_ = !s.Navigable().empty();
  // Its buttons may come a frame or two after the pop-up itself (a fade from nothing).
  const bool landModal = s.modal && modalHadItems_ && !modalLanded_;
  const bool screenChanged = screen != screen_.get();
  screen_ = screen;
  if (sel && !s.Available(sel)) {
    // A field hidden mid-edit ends its edit in its own OnDisable.
    SetSelected(nullptr);
    sel = nullptr;
  }
  if (landModal) {
    // A pop-up or menu opens on its default button with the focus shown, whoever opened it.
    keyboardMode_ = true;
    revealFirst_ = false;
    modalLanded_ = true;
  }
  if (closedWasEmpty && keyboardMode_) {
    // The presses that tapped through a dialogue go no further: the next one shows the focus.
    keyboardMode_ = false;
    revealFirst_ = true;
    guardUntil_ = engine_.time().unscaledTime + dialogueGuard;
    if (Selectable* back = beforeModal_.get(); back && s.Available(back)) Focus(back);
    beforeModal_.reset();
    return;
  }
  if (!keyboardMode_) return;
  if (modalClosed) {
    if (Selectable* back = beforeModal_.get(); back && s.Available(back)) {
      beforeModal_.reset();
      Focus(back);
      return;
    }
    beforeModal_.reset();
  }
  const bool outsideScreen = sel && screen && !Scan::Within(sel->gameObject(), screen);
  if (!sel || (screenChanged && outsideScreen) || landModal) {
    Land(s);
  } else if (Covered(s, sel)) {
    // Something came over it: go to what can be reached, else wait where it is (a curtain
    // passing over).
    if (Selectable* open = FirstSelectable()) Focus(open);
  }
}

PointerEventData UIEventSystem::EventAt(glm::vec2 pos) {
  PointerEventData e;
  e.position = pos;
  e.pressPosition = pressPos_;
  // The delta counts from lastPos_, so the event must be built before PointerMove stores the new
  // position.
  e.delta = pos - lastPos_;
  return e;
}

void UIEventSystem::EarlyUpdate() {
  Input& in = engine_.input();
  if (inputHeld()) {
    // The pad's held directions are noted, so one held through the hold does not press
    // when it ends; a press begun before the hold lets go without a click.
    for (Repeat& r : repeat_) {
      r.held = true;
      r.next = 1e300;
    }
    if (pointerActive_) {
      eligibleForClick_ = false;
      if (in.GetMouseButtonUp() || !in.GetMouseButton()) PointerUp(in.mousePosition());
    }
    KeepFocus();
    return;
  }
  KeyEvents();
  PadInput();
  Wheel();
  glm::vec2 pos = in.mousePosition();
  if (in.GetMouseButtonDown()) {
    keyboardMode_ = false;  // a pointer user needs no focus frame
    revealFirst_ = false;
    PointerDown(pos);
  }
  if (pointerActive_) {
    PointerMove(pos);
    if (in.GetMouseButtonUp() || !in.GetMouseButton()) PointerUp(pos);
  }
  Hover();
  KeepFocus();
}

void UIEventSystem::PointerDown(glm::vec2 pos) {
  GameObject* hit = HitTest(pos);
  Component* press = FindHandler(hit, false);
  Component* drag = FindHandler(hit, true);
  // Pressing anywhere but the selected widget takes the focus away from it.
  if (selected_ && selected_.get() != press) SetSelected(nullptr);
  pointerActive_ = true;
  press_ = press;
  drag_ = drag;
  dragging_ = false;
  eligibleForClick_ = press != nullptr;
  pressPos_ = lastPos_ = pos;
  PointerEventData e = EventAt(pos);
  if (Component* p = press_.get()) AsHandler(p)->OnPointerDown(e);
  // A handler without a threshold starts dragging at once, before any movement.
  if (Component* d = drag_.get(); d && !AsHandler(d)->UseDragThreshold()) {
    dragging_ = true;
    AsHandler(d)->OnBeginDrag(e);
  }
}

void UIEventSystem::PointerMove(glm::vec2 pos) {
  PointerEventData e = EventAt(pos);
  Component* d = drag_.get();
  if (!dragging_ && d && glm::length(pos - pressPos_) >= dragThreshold) {
    dragging_ = true;
    // The drag takes over: the widget that was pressed lets go without a click.
    if (Component* p = press_.get(); p && p != d) {
      AsHandler(p)->OnPointerUp(e);
      eligibleForClick_ = false;
      press_.reset();
    }
    AsHandler(d)->OnBeginDrag(e);
    d = drag_.get();
    if (d) AsHandler(d)->OnDrag(e);
  } else if (dragging_ && d && pos != lastPos_) {
    AsHandler(d)->OnDrag(e);
  }
  if (auto* s = press_ ? detail::CastComponent<Selectable>(press_.get()) : nullptr)
    s->hovered_ = pos == pressPos_ || FindHandler(HitTest(pos), false) == s;
  lastPos_ = pos;
}

void UIEventSystem::PointerUp(glm::vec2 pos) {
  PointerEventData e = EventAt(pos);
  Component* p = press_.get();
  bool click = p && eligibleForClick_ && FindHandler(HitTest(pos), false) == p;
  if (p) AsHandler(p)->OnPointerUp(e);
  p = press_.get();  // a handler may have destroyed or disabled itself
  if (click && p && p->isActiveAndEnabled()) {
    auto* s = detail::CastComponent<Selectable>(p);
    if (!s || s->IsInteractable()) {
      lastClicked_ = p->gameObject();
      ++clickCount_;
    }
    AsHandler(p)->OnPointerClick(e);
  }
  if (Component* d = drag_.get(); d && dragging_) AsHandler(d)->OnEndDrag(e);
  pointerActive_ = false;
  dragging_ = false;
  eligibleForClick_ = false;
  press_.reset();
  drag_.reset();
}

}  // namespace brim
