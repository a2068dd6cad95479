/*
 * Registers the cancel settings by name and offers Cancel(), which invokes onCancel, as a named
 * method.
 */
#include "platform/ui/CancelHandler.h"

namespace brim {

void CancelHandler::Describe(Fields& f) {
  f.Field("onCancel", onCancel);
  f.Field("modal", modal);
  f.Field("padCancels", padCancels);
}

void CancelHandler::Methods(MethodTable& m) { m.Add("Cancel", [this] { Cancel(); }); }

}  // namespace brim
