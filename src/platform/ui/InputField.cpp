/*
 * Edits UTF-8 text by code points, mirrors it to the display and reports changes and the end of an
 * edit. Setters and typing cut the text to the limit, store it, then call Changed, which refreshes
 * the display before listeners run. Focus follows selection on the event system, and focused_
 * keeps one edit from being ended twice.
 */
#include "platform/ui/InputField.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/UIEventSystem.h"

namespace brim {
namespace {
// In UTF-8 the bytes after a character's first have the form 10xxxxxx, so counting the others
// counts code points.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Keeps at most `limit` code points (0 = all).
std::string Truncate(std::string s, int limit) {
  if (limit <= 0) return s;
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsContinuation(static_cast<unsigned char>(s[i]))) continue;
    // Here i is the first byte of the character past the limit: "éa" with limit 1 is cut at byte
    // 2, keeping both bytes of é.
    if (count == static_cast<size_t>(limit)) {
      s.resize(i);
      break;
    }
    ++count;
  }
  return s;
}
}  // namespace

size_t InputField::CountChars(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

void InputField::Describe(Fields& f) {
  DescribeSelectable(f);
  f.Field("text", text_);
  f.Field("characterLimit", characterLimit);
  f.Field("textComponent", textComponent);
  f.Field("placeholder", placeholder);
  f.Field("onValueChanged", onValueChanged);
  f.Field("onEndEdit", onEndEdit);
}

void InputField::Methods(MethodTable& m) {
  Selectable::Methods(m);
  m.AddString("SetText", [this](const std::string& s) { SetText(s); });
  m.Add("ActivateInputField", [this] { ActivateInputField(); });
  m.Add("DeactivateInputField", [this] { DeactivateInputField(); });
}

void InputField::Awake() {
  Selectable::Awake();
  // What the player types is shown as typed, tags and all.
  if (Text* t = textComponent.get()) t->richText = false;
  // Authored text is cut to the limit too, without firing onValueChanged.
  text_ = Truncate(std::move(text_), characterLimit);
  Sync();
}

void InputField::OnDisable() {
  bool wasFocused = focused_;
  focused_ = false;  // so the deselect below does not end the edit a second time
  Selectable::OnDisable();
  // A field hidden mid-edit keeps what was typed; a field being torn down tells no one.
  if (wasFocused && !gameObject()->destroyed()) onEndEdit.Invoke(text_);
}

void InputField::Sync() {
  if (Text* t = textComponent.get()) t->SetText(text_);
  if (GameObject* p = placeholder.get()) p->SetActive(text_.empty());
}

void InputField::Changed(bool notify) {
  Sync();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string t) {
  t = Truncate(std::move(t), characterLimit);
  // Compared after the cut, so extra characters past the limit raise no event.
  if (t == text_) return;
  text_ = std::move(t);
  Changed(true);
}

void InputField::SetTextWithoutNotify(std::string t) {
  text_ = Truncate(std::move(t), characterLimit);
  Changed(false);
}

void InputField::TypeText(std::string_view s) {
  if (!IsInteractable()) return;
  std::string add;
  // The unsigned cast lets bytes from 0x80 up through, so multi-byte characters survive the
  // filter.
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) add += c;
  std::string next = Truncate(text_ + add, characterLimit);
  if (next == text_) return;
  text_ = std::move(next);
  Changed(true);
}

void InputField::Backspace() {
  if (!IsInteractable() || text_.empty()) return;
  // Steps back to the first byte of the last code point, so no partial sequence remains.
  size_t i = text_.size() - 1;
  while (i > 0 && IsContinuation(static_cast<unsigned char>(text_[i]))) --i;
  text_.resize(i);
  Changed(true);
}

void InputField::Submit() {
  // Cleared first so that an OnDeselect caused by the selection change returns early and onEndEdit
  // fires once.
  focused_ = false;
  if (auto* es = eventSystem(); es && es->selected() == this) es->SetSelected(nullptr);
  onEndEdit.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  if (auto* es = eventSystem()) es->SetSelected(this);
  // Set here as well as in OnSelect, so the field gains focus even without an event system.
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  if (auto* es = eventSystem(); es && es->selected() == this)
    es->SetSelected(nullptr);  // ends the edit through OnDeselect
  else
    OnDeselect();
}

void InputField::OnSelect() { focused_ = IsInteractable(); }

void InputField::OnDeselect() {
  if (!focused_) return;
  focused_ = false;
  onEndEdit.Invoke(text_);
}

}  // namespace brim
