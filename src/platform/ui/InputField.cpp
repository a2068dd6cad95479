#include "platform/ui/InputField.h"

#include <algorithm>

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
  f.Field("padChoices", padChoices);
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
  text_ = Truncate(std::move(text_), characterLimit);
  caret_ = text_.size();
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
  caret_ = std::min(caret_, text_.size());
  while (caret_ > 0 && caret_ < text_.size() && IsContinuation(static_cast<unsigned char>(text_[caret_]))) --caret_;
  Sync();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(std::string t) {
  t = Truncate(std::move(t), characterLimit);
  if (t == text_) return;
  text_ = std::move(t);
  caret_ = text_.size();
  Changed(true);
}

void InputField::SetTextWithoutNotify(std::string t) {
  text_ = Truncate(std::move(t), characterLimit);
  caret_ = text_.size();
  Changed(false);
}

void InputField::TypeText(std::string_view s) {
  if (!IsInteractable()) return;
  std::string add;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) add += c;
  // What is typed replaces a selected old text, so the whole limit is free for it.
  if (allSelected_ && !add.empty()) {
    allSelected_ = false;
    text_.clear();
    caret_ = 0;
  }
  // Over the limit, what is typed is cut, not what follows the caret.
  if (characterLimit > 0) {
    size_t room = static_cast<size_t>(characterLimit) - std::min(CountChars(text_), static_cast<size_t>(characterLimit));
    add = Truncate(std::move(add), static_cast<int>(room));
    if (room == 0) add.clear();
  }
  if (add.empty()) return;
  text_.insert(caret_, add);
  caret_ += add.size();
  Changed(true);
}

void InputField::Backspace() {
  if (!IsInteractable()) return;
  if (ClearSelection()) return;
  if (caret_ == 0) return;
  size_t i = caret_ - 1;
  while (i > 0 && IsContinuation(static_cast<unsigned char>(text_[i]))) --i;
  text_.erase(i, caret_ - i);
  caret_ = i;
  Changed(true);
}

void InputField::Delete() {
  if (!IsInteractable()) return;
  if (ClearSelection()) return;
  if (caret_ >= text_.size()) return;
  size_t j = caret_ + 1;
  while (j < text_.size() && IsContinuation(static_cast<unsigned char>(text_[j]))) ++j;
  text_.erase(caret_, j - caret_);
  Changed(true);
}

bool InputField::ClearSelection() {
  if (!allSelected()) return false;
  allSelected_ = false;
  text_.clear();
  caret_ = 0;
  Changed(true);
  return true;
}

void InputField::MoveCaret(int characters) {
  if (allSelected()) {
    // The selection collapses to the side the caret goes.
    allSelected_ = false;
    caret_ = characters < 0 ? 0 : text_.size();
    return;
  }
  allSelected_ = false;
  for (; characters < 0 && caret_ > 0; ++characters) {
    --caret_;
    while (caret_ > 0 && IsContinuation(static_cast<unsigned char>(text_[caret_]))) --caret_;
  }
  for (; characters > 0 && caret_ < text_.size(); --characters) {
    ++caret_;
    while (caret_ < text_.size() && IsContinuation(static_cast<unsigned char>(text_[caret_]))) ++caret_;
  }
}

void InputField::BeginEdit() {
  if (!focused_) {
    original_ = text_;
    allSelected_ = true;
    padPicking_ = false;
    choice_ = -1;
  }
  focused_ = true;
  caret_ = text_.size();
}

void InputField::ActivateFromPad() {
  ActivateInputField();
  if (!focused_ || padChoices.empty()) return;
  padPicking_ = true;
  allSelected_ = false;
  choice_ = -1;
}

void InputField::PickChoice(int step) {
  if (!focused_ || padChoices.empty()) return;
  const int n = static_cast<int>(padChoices.size());
  // The old text is the place before the first choice and after the last.
  choice_ = choice_ < 0 ? (step > 0 ? 0 : n - 1) : choice_ + step;
  std::string shown = choice_ >= 0 && choice_ < n ? padChoices[static_cast<size_t>(choice_)] : original_;
  if (choice_ < 0 || choice_ >= n) choice_ = -1;
  text_ = Truncate(std::move(shown), characterLimit);
  caret_ = text_.size();
  Changed(true);
}

void InputField::CancelEdit() {
  if (!focused_) return;
  focused_ = false;
  allSelected_ = padPicking_ = false;
  if (original_ != text_) {
    text_ = original_;
    caret_ = text_.size();
    Changed(true);
  }
}

void InputField::Submit() {
  // The field keeps the focus, so the keyboard goes on from here.
  focused_ = false;
  allSelected_ = padPicking_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  if (auto* es = eventSystem(); es && es->selected() != this) es->SetSelected(this);
  if (IsInteractable()) BeginEdit();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  if (auto* es = eventSystem(); es && es->selected() == this)
    es->SetSelected(nullptr);  // ends the edit through OnDeselect
  else
    OnDeselect();
}

// The focus arriving does not start an edit: a click, Enter or pad A does.
void InputField::OnSelect() {}

void InputField::OnPointerClick(const PointerEventData&) {
  if (IsInteractable() && !focused_) ActivateInputField();
}

void InputField::OnDeselect() {
  if (!focused_) return;
  focused_ = false;
  allSelected_ = padPicking_ = false;
  onEndEdit.Invoke(text_);
}

}  // namespace brim
