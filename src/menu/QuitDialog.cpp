/*
 * Asks before leaving the game: AskQuit opens the panel, then ConfirmQuit requests the quit or
 * CancelQuit hides the panel again, the latter also reached from UIManager::OnCancel while the
 * panel is open.
 */
#include "menu/QuitDialog.h"

#include "menu/UIManager.h"
#include "platform/engine/Engine.h"

namespace brim {

void QuitDialog::Describe(Fields& f) { f.Field("quitConfirmPanel", quitConfirmPanel); }

void QuitDialog::Methods(MethodTable& m) {
  m.Add("AskQuit", [this] { AskQuit(); });
  m.Add("ConfirmQuit", [this] { ConfirmQuit(); });
  m.Add("CancelQuit", [this] { CancelQuit(); });
}

void QuitDialog::AskQuit() {
  if (!quitConfirmPanel) {
    owner_.engine().RequestQuit();
    return;
  }
  UIManager::ClickSound();
  quitConfirmPanel->SetActive(true);
}

void QuitDialog::ConfirmQuit() {
  UIManager::ClickSound();
  owner_.engine().RequestQuit();
}

void QuitDialog::CancelQuit() {
  UIManager::ClickSound();
  if (quitConfirmPanel) quitConfirmPanel->SetActive(false);
}

}  // namespace brim
