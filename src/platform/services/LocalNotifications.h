#pragma once
// Local notifications scheduled while the game is in the background. Nothing is read back
// from the service: the game sends, and cancels everything when the player returns.
#include <string>
#include <vector>

namespace brim {

struct LocalNotification {
  std::string title;
  std::string text;
  double delaySeconds = 0;
  std::string smallIcon;
  std::string largeIcon;
  std::string customData;
};

class NotificationService {
 public:
  virtual ~NotificationService() = default;
  virtual void Initialize() = 0;
  virtual void Send(const LocalNotification& n) = 0;
  virtual void CancelAll() = 0;
  // Main thread, every frame: shows what has come due.
  virtual void Poll(double realNow) = 0;
};

// Records what the game sent (tests, `--services test`).
class RecordingNotifications : public NotificationService {
 public:
  int initCalls = 0;
  int cancelCalls = 0;
  std::vector<LocalNotification> sent;     // every send, in order
  std::vector<LocalNotification> pending;  // sent since the last cancel

  void Initialize() override { ++initCalls; }
  void Send(const LocalNotification& n) override {
    sent.push_back(n);
    pending.push_back(n);
  }
  void CancelAll() override {
    ++cancelCalls;
    pending.clear();
  }
  void Poll(double) override {}
};

// A browser tab cannot post notifications once it is in the background, so the browser build
// sends none.
class NoNotifications : public NotificationService {
 public:
  void Initialize() override {}
  void Send(const LocalNotification&) override {}
  void CancelAll() override {}
  void Poll(double) override {}
};

#ifndef __EMSCRIPTEN__
// The freedesktop notification service through libnotify. A notification is held until its
// delay has passed (the game keeps running in the background) and then shown; cancelling
// drops the held ones. Without a notification daemon sending does nothing.
class LibnotifyNotifications : public NotificationService {
 public:
  ~LibnotifyNotifications() override;
  void Initialize() override;
  void Send(const LocalNotification& n) override;
  void CancelAll() override;
  void Poll(double realNow) override;
  size_t heldCount() const { return held_.size(); }

 private:
  struct Held {
    LocalNotification n;
    double due = -1;  // real-time seconds; set at the first poll after sending
  };
  bool ready_ = false;
  bool tried_ = false;
  double now_ = 0;
  std::vector<Held> held_;
};

#endif

}  // namespace brim
