#pragma once
// Single-line text entry. A click, or Submit (Enter, pad A) while it has the focus, starts
// the edit; the focus landing on it does not. The edit begins with the whole text selected,
// so typing replaces it; backspace / delete clear the selection, left / right / home / end
// drop it and move the caret. While editing it takes the typed text and editing keys the
// event system hands it: typing and backspace / delete at the caret. Enter, a click
// elsewhere or focus moving away ends the edit and fires onEndEdit with the text; Escape
// cancels the edit: the text goes back to what it was when the edit began and onEndEdit
// does not fire.
// A pad has no keys to type with: an edit begun from the pad picks from padChoices (up and
// down step through them, A keeps the shown one, B goes back to the old text). characterLimit counts characters (UTF-8 code points); 0 means no limit. The text
// is mirrored into textComponent (drawn without rich text), and placeholder is shown only
// while the text is empty.
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace brim {

class InputField : public Selectable {
  BRIM_COMPONENT(InputField)

 public:
  BRIM_UI_KIND(InputField, UiKind::InputField)
  int characterLimit = 0;
  Ref<Text> textComponent;
  Ref<GameObject> placeholder;
  EventOf<std::string> onValueChanged;
  EventOf<std::string> onEndEdit;
  std::vector<std::string> padChoices;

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
  void Delete();
  // Caret moves by characters; the caret sits before byte caret() of text().
  void MoveCaret(int characters);
  void MoveCaretToStart() {
    allSelected_ = false;
    caret_ = 0;
  }
  void MoveCaretToEnd() {
    allSelected_ = false;
    caret_ = text_.size();
  }
  // The whole text is selected (the start of an edit): what is typed replaces it.
  bool allSelected() const { return allSelected_ && focused_ && !text_.empty(); }
  size_t caret() const { return caret_; }
  // Ends the edit and fires onEndEdit; the field keeps the focus.
  void Submit();
  // Abandons the edit: restores the text from when it began, keeps the focus, no onEndEdit.
  void CancelEdit();

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  // Starts an edit from the pad: the picker over padChoices (a plain edit without them).
  void ActivateFromPad();
  bool padPicking() const { return focused_ && padPicking_; }
  // Shows the next (+1) or previous (-1) of padChoices.
  void PickChoice(int step);
  void DeactivateInputField();

  void OnSelect() override;
  void OnDeselect() override;
  void OnPointerClick(const PointerEventData&) override;

  static size_t CountChars(std::string_view utf8);

 private:
  void Changed(bool notify);
  void Sync();
  void BeginEdit();
  bool ClearSelection();  // true when it cleared a selected text
  std::string text_;
  std::string original_;  // the text when the edit began, for Escape
  size_t caret_ = 0;      // byte offset, always on a character boundary
  bool focused_ = false;
  bool allSelected_ = false;
  bool padPicking_ = false;
  int choice_ = -1;
};

}  // namespace brim
