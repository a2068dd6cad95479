#pragma once
// Single-line text entry. A click focuses it; while focused it takes the text the app
// queues on the event system (typing, backspace, enter). Enter, or focus moving elsewhere,
// ends the edit and fires onEndEdit with the text. characterLimit counts characters
// (UTF-8 code points); 0 means no limit. The text is mirrored into textComponent (drawn
// without rich text), and placeholder is shown only while the text is empty.
#include <string>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace brim {

class InputField : public Selectable {
  BRIM_COMPONENT(InputField)

 public:
  int characterLimit = 0;
  Ref<Text> textComponent;
  Ref<GameObject> placeholder;
  EventOf<std::string> onValueChanged;
  EventOf<std::string> onEndEdit;

  void Describe(Fields& f) override;
  void Methods(MethodTable& m) override;
  void Awake() override;
  void OnDisable() override;

  const std::string& text() const { return text_; }
  // Cut to the character limit; onValueChanged fires if the text changed.
  void SetText(std::string t);
  void SetTextWithoutNotify(std::string t);

  // Editing, as the keyboard does it. They work whether or not the field has focus, but
  // not while it is non-interactable. Control characters are dropped.
  void TypeText(std::string_view utf8);
  void Backspace();
  // Ends the edit: drops focus and fires onEndEdit.
  void Submit();

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnSelect() override;
  void OnDeselect() override;

  static size_t CountChars(std::string_view utf8);

 private:
  void Changed(bool notify);
  void Sync();
  std::string text_;
  bool focused_ = false;
};

}  // namespace brim
