#include "platform/engine/Storage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The page mounts the data directory on IndexedDB and says how to write it back; run under
// node (headless) there is nothing to write back to.
EM_JS(void, brim_storage_changed, (), {
  if (Module["brimStorageChanged"]) Module["brimStorageChanged"]();
});
#endif

namespace brim {

void StorageChanged() {
#ifdef __EMSCRIPTEN__
  brim_storage_changed();
#endif
}

}  // namespace brim
