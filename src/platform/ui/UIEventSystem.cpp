/*
 * Turns queued text and mouse state into calls on widgets, and answers which graphic lies under a
 * screen point. A frame delivers text first, then runs down, move and up in that order.
 * PointerDown picks one component for the press and one for the drag; both stay fixed until
 * PointerUp clears them, unless a drag takes the press over. They are held as Refs and read again
 * after handler calls, because a handler may destroy its own object. Hit testing goes from the
 * sorted canvases through Visit to a graphic, and FindHandler then climbs from its object to the
 * component that reacts.
 */
#include "platform/ui/UIEventSystem.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace brim {
namespace {

PointerHandler* AsHandler(Component* c) { return dynamic_cast<PointerHandler*>(c); }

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

void UIEventSystem::PushText(std::string utf8) { text_.push_back({TextEvent::Kind::Text, std::move(utf8)}); }
void UIEventSystem::PushBackspace() { text_.push_back({TextEvent::Kind::Backspace, {}}); }
void UIEventSystem::PushSubmit() { text_.push_back({TextEvent::Kind::Submit, {}}); }

void UIEventSystem::DeliverText() {
  if (text_.empty()) return;
  // Taking the queue out first means that text pushed by a handler waits for the next call instead
  // of changing the list being walked. The selection is read again for each event because a
  // handler can move the focus.
  auto events = std::move(text_);
  text_.clear();
  for (auto& ev : events) {
    auto* field = dynamic_cast<InputField*>(selected_.get());
    if (!field || !field->isFocused()) continue;  // typing with nothing focused goes nowhere
    switch (ev.kind) {
      case TextEvent::Kind::Text: field->TypeText(ev.text); break;
      case TextEvent::Kind::Backspace: field->Backspace(); break;
      case TextEvent::Kind::Submit: field->Submit(); break;
    }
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
  DeliverText();
  Input& in = engine_.input();
  glm::vec2 pos = in.mousePosition();
  if (in.GetMouseButtonDown()) PointerDown(pos);
  if (!pointerActive_) return;
  PointerMove(pos);
  // A button that is simply no longer held also ends the press, so tracking cannot outlive it when
  // no release was reported.
  if (in.GetMouseButtonUp() || !in.GetMouseButton()) PointerUp(pos);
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
  // With the default threshold of 10, a press at (100, 100) becomes a drag at (106, 108), which is
  // exactly 10 pixels away.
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
  if (auto* s = dynamic_cast<Selectable*>(press_.get()))
    s->hovered_ = pos == pressPos_ || FindHandler(HitTest(pos), false) == s;
  lastPos_ = pos;
}

void UIEventSystem::PointerUp(glm::vec2 pos) {
  PointerEventData e = EventAt(pos);
  Component* p = press_.get();
  // The click is decided before OnPointerUp, because that handler may hide or move what lies under
  // the pointer.
  bool click = p && eligibleForClick_ && FindHandler(HitTest(pos), false) == p;
  if (p) AsHandler(p)->OnPointerUp(e);
  p = press_.get();  // a handler may have destroyed or disabled itself
  if (click && p && p->isActiveAndEnabled()) {
    auto* s = dynamic_cast<Selectable*>(p);
    // A Selectable that is not interactable still gets OnPointerClick below, but does not count as
    // clicked.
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
