/*
 * Keeps the player's name in step between the header, the edit field and the store. Show and Start
 * read the stored name, and Start also hooks the end of an edit to OnUsernameEndEdit, which trims
 * the text, stores it and updates the header.
 */
#include "menu/NameField.h"

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "profile/PrefKeys.h"

namespace brim {

namespace {
std::string Trim(const std::string& s) {
  const char* ws = " \t\n\r\f\v";
  size_t b = s.find_first_not_of(ws);
  // Text made only of blanks ends here, so the search from the end below is sure to find a
  // character.
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(ws);
  // For "  Ann " b is 2 and e is 4, which keeps 3 characters.
  return s.substr(b, e - b + 1);
}
}  // namespace

void NameField::Describe(Fields& f) {
  f.Field("nameText", nameText);
  f.Field("userName", userName);
}

void NameField::Show() {
  const std::string name = owner_.engine().prefs().GetString(PrefKeys::PrefUserName, "Player");
  if (nameText) nameText->SetText(name);
  if (userName) userName->SetTextWithoutNotify(name);
}

void NameField::Start() {
  if (!userName) return;
  userName->SetTextWithoutNotify(owner_.engine().prefs().GetString(PrefKeys::PrefUserName, "Player"));
  userName->onEndEdit.AddListener([this](const std::string&) { OnUsernameEndEdit(); });
}

void NameField::OnUsernameEndEdit() {
  if (!userName) return;
  std::string name = Trim(userName->text());
  if (name.empty()) {
    userName->SetTextWithoutNotify("Player");
    name = "Player";
  }
  Prefs& p = owner_.engine().prefs();
  p.SetString(PrefKeys::PrefUserName, name);
  if (nameText) nameText->SetText(name);
  p.Save();
}

}  // namespace brim
