#include "app/App.h"
#include "app/Automation.h"

namespace brim {

// Filled in once the interface layer is wired to the app.
void InstallUiHooks(AutomationHooks&) {}

}  // namespace brim
