#include "garage/CarUIController.h"

namespace brim {

void CarUIController::Describe(Fields&) {}

void CarUIController::Methods(MethodTable& m) { m.Add("resetUpgradeBars", [this] { resetUpgradeBars(); }); }

void CarUIController::resetUpgradeBars() {}

}  // namespace brim
