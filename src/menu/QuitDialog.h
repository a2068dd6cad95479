#pragma once
// The question asked on cancel where there is no back to go to: whether to leave the game.
// Without its panel in the scene the game leaves at once.
#include "platform/engine/Event.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace brim {

class Component;

class QuitDialog {
 public:
  Ref<GameObject> quitConfirmPanel;

  explicit QuitDialog(Component& owner) : owner_(owner) {}
  void Describe(Fields& f);
  void Methods(MethodTable& m);
  bool open() const { return quitConfirmPanel && quitConfirmPanel->activeSelf(); }
  void AskQuit();
  void ConfirmQuit();
  void CancelQuit();

 private:
  Component& owner_;
};

}  // namespace brim
