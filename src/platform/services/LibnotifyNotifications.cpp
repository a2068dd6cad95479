#ifndef __EMSCRIPTEN__  // a browser has no notification daemon to talk to
#include <libnotify/notify.h>

#include "platform/engine/LazyLibrary.h"
#include "platform/engine/Log.h"
#include "platform/services/LocalNotifications.h"

namespace brim {
namespace {

// libnotify brings GLib, GIO and gdk-pixbuf with it (about 2 MB resident): it is loaded when
// the first notification is due, so a run that shows none (a headless race) never maps it.
struct Libnotify {
  decltype(&notify_init) init = nullptr;
  decltype(&notify_uninit) uninit = nullptr;
  decltype(&notify_notification_new) create = nullptr;
  decltype(&notify_notification_show) show = nullptr;
  decltype(&g_error_free) errorFree = nullptr;
  decltype(&g_object_unref) unref = nullptr;

  // Null with `why` filled when the library or one of its functions is missing.
  static const Libnotify* Load(std::string* why) {
    static Libnotify lib;
    static std::string error;
    static bool tried = false;
    if (!tried) {
      tried = true;
      LazyLibrary so("libnotify.so.4", "no ");
      so.Bind(lib.init, "notify_init");
      so.Bind(lib.uninit, "notify_uninit");
      so.Bind(lib.create, "notify_notification_new");
      so.Bind(lib.show, "notify_notification_show");
      so.Bind(lib.errorFree, "g_error_free");
      so.Bind(lib.unref, "g_object_unref");
      error = so.error();
    }
    if (!error.empty()) {
      if (why) *why = error;
      return nullptr;
    }
    return &lib;
  }
};

}  // namespace

LibnotifyNotifications::~LibnotifyNotifications() {
  if (ready_)
    if (const Libnotify* lib = Libnotify::Load(nullptr)) lib->uninit();
}

// The service is opened when the first notification is due (see Libnotify).
void LibnotifyNotifications::Initialize() {}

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
    const Libnotify* lib = nullptr;
    if (!tried_) {
      tried_ = true;
      std::string why;
      lib = Libnotify::Load(&why);
      ready_ = lib && lib->init("Brimvolt");
      if (!ready_)
        Log::Warning("Notifications: the desktop notification service is not available{}", why.empty() ? "" : ": " + why);
    }
    if (!ready_) continue;
    if (!lib) lib = Libnotify::Load(nullptr);
    NotifyNotification* note = lib->create(n.title.c_str(), n.text.c_str(), nullptr);
    GError* err = nullptr;
    if (!lib->show(note, &err)) {
      Log::Warning("Notifications: could not show '{}': {}", n.title, err ? err->message : "unknown error");
      if (err) lib->errorFree(err);
    }
    lib->unref(note);
  }
}

}  // namespace brim
#endif
