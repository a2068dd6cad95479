/*
 * Answers whether the system sees a network, from the browser's online flag or from the interface
 * list; no connection is tried.
 */
#include "platform/services/Reachability.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The browser's own idea of being online.
EM_JS(int, brim_navigator_online, (), {
  return (typeof navigator === "undefined" || navigator.onLine !== false) ? 1 : 0;
});

namespace brim {

bool Reachability::SystemHasNetwork() { return brim_navigator_online() != 0; }

}  // namespace brim
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace brim {

bool Reachability::SystemHasNetwork() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // ifa_addr may be null for an interface without an address, so it is tested before the family
    // is read.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
    int family = a->ifa_addr->sa_family;
    found = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return found;
}

}  // namespace brim
#endif
