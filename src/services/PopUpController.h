#pragma once
// The main menu's one message box: a title and a message over a full-screen blocker, with a
// scale-and-fade entrance and the reverse on close. Callers hand over finished text (colour
// tags allowed) and never wait for the box to close; a new message simply replaces the
// shown one and restarts the entrance. The band across the top takes the colour of the
// message's tone: red for what went wrong, green for what went well.
//
//   popUp->ShowPopUp("Not enough <color=#FF5555>credits</color>", "Garage");  // message first
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Ref.h"

namespace brim {

class GameObject;
class Text;
class TweenAnimation;
class UIImage;

class PopUpController : public Component {
  BRIM_COMPONENT(PopUpController)

 public:
  // The full-screen input blocker; its parent object is the pop-up's root.
  Ref<GameObject> blocker;
  // Holds the tweens "ScaleIn" and "ScaleOut".
  Ref<TweenAnimation> scaleAnimation;
  // Holds the tweens "FadeIn" and "FadeOut".
  Ref<TweenAnimation> fadeAnimation;
  Ref<Text> popUpText;   // message body
  Ref<Text> popupTitle;  // title
  Ref<UIImage> band;     // coloured by the tone
  enum class Tone { Error, Success };
  Color errorColor{0.839f, 0.184f, 0.271f, 1};   // #D62F45
  Color successColor{0.118f, 0.639f, 0.361f, 1};  // #1EA35C

  void Describe(Fields& f) override;
  // "HidePopUp", for the close button.
  void Methods(MethodTable& m) override;

  // Note the order: message, then title.
  void ShowPopUp(const std::string& message, const std::string& title, Tone tone = Tone::Error);
  Tone tone() const { return tone_; }
  void HidePopUp();

 private:
  Tone tone_ = Tone::Error;
};

}  // namespace brim
