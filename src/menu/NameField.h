#pragma once
// The player's name in the menu: shown in the header and in its field; an edit is trimmed,
// an empty one becomes "Player", and it is stored at once.
#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"

namespace brim {

class Component;
class InputField;
class Text;

class NameField {
 public:
  Ref<Text> nameText;
  Ref<InputField> userName;

  explicit NameField(Component& owner) : owner_(owner) {}
  void Describe(Fields& f);
  // Shows the stored name in the header and the field (the field's listener hears nothing).
  void Show();
  // The menu's first frame: the field starts listening for the end of an edit.
  void Start();
  void OnUsernameEndEdit();

 private:
  Component& owner_;
};

}  // namespace brim
