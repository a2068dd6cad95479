#include <libnotify/notify.h>

#include "platform/engine/Log.h"
#include "platform/services/LocalNotifications.h"

namespace brim {

LibnotifyNotifications::~LibnotifyNotifications() {
  if (ready_) notify_uninit();
}

void LibnotifyNotifications::Initialize() {
  if (tried_) return;
  tried_ = true;
  ready_ = notify_init("Brimvolt");
  if (!ready_) Log::Warning("Notifications: the desktop notification service is not available");
}

void LibnotifyNotifications::Send(const LocalNotification& n) { held_.push_back({n, now_ + n.delaySeconds}); }

void LibnotifyNotifications::CancelAll() { held_.clear(); }

void LibnotifyNotifications::Poll(double realNow) {
  now_ = realNow;
  for (size_t i = 0; i < held_.size();) {
    if (held_[i].due > now_) {
      ++i;
      continue;
    }
    LocalNotification n = std::move(held_[i].n);
    held_.erase(held_.begin() + static_cast<long>(i));
    if (!ready_) continue;
    NotifyNotification* note = notify_notification_new(n.title.c_str(), n.text.c_str(), nullptr);
    GError* err = nullptr;
    if (!notify_notification_show(note, &err)) {
      Log::Warning("Notifications: could not show '{}': {}", n.title, err ? err->message : "unknown error");
      if (err) g_error_free(err);
    }
    g_object_unref(G_OBJECT(note));
  }
}

}  // namespace brim
