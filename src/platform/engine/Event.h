#pragma once
// Events of widgets and components: code listeners plus bindings authored in scene files
// ("onClick": [{"target": "Canvas/Lobby", "method": "StartBtn"}]). A binding calls a method
// that the target component lists in its Methods() table.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/Ref.h"

namespace brim {

class Component;

// Argument of an authored binding.
using EventArg = std::variant<std::monostate, int, float, bool, std::string>;

class MethodTable {
 public:
  using Fn = std::function<void(const EventArg&)>;
  void Add(const std::string& name, std::function<void()> f) {
    methods_[name] = [f = std::move(f)](const EventArg&) { f(); };
  }
  void AddInt(const std::string& name, std::function<void(int)> f) {
    methods_[name] = [f = std::move(f)](const EventArg& a) { f(AsInt(a)); };
  }
  void AddFloat(const std::string& name, std::function<void(float)> f) {
    methods_[name] = [f = std::move(f)](const EventArg& a) { f(AsFloat(a)); };
  }
  void AddBool(const std::string& name, std::function<void(bool)> f) {
    methods_[name] = [f = std::move(f)](const EventArg& a) { f(AsFloat(a) != 0.0f); };
  }
  void AddString(const std::string& name, std::function<void(const std::string&)> f) {
    methods_[name] = [f = std::move(f)](const EventArg& a) {
      f(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string());
    };
  }
  const Fn* Get(const std::string& name) const {
    auto it = methods_.find(name);
    return it == methods_.end() ? nullptr : &it->second;
  }
  static int AsInt(const EventArg& a);
  static float AsFloat(const EventArg& a);

 private:
  std::map<std::string, Fn> methods_;
};

struct EventBinding {
  Ref<Component> target;
  std::string method;
  EventArg arg;       // fixed argument; monostate = pass the event's own value
};

// Calls a component's listed method by name; false when the target lacks it.
bool InvokeMethod(Component* target, const std::string& method, const EventArg& arg);

template <class... A>
class EventOf {
 public:
  using Fn = std::function<void(A...)>;
  int AddListener(Fn f) {
    listeners_.push_back({nextId_, std::move(f)});
    return nextId_++;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size() + bindings.size(); }
  void Invoke(A... args) {
    // Authored bindings first, then code listeners, each on a copy: a listener may change
    // the list (or destroy the widget) while it runs.
    auto binds = bindings;
    for (auto& b : binds) {
      EventArg arg = b.arg;
      if constexpr (sizeof...(A) == 1) {
        if (std::holds_alternative<std::monostate>(arg)) arg = ToArg(args...);
      }
      if (b.target) InvokeMethod(b.target.get(), b.method, arg);
    }
    auto ls = listeners_;
    for (auto& l : ls) l.second(args...);
  }
  std::vector<EventBinding> bindings;

 private:
  template <class T>
  static EventArg ToArg(const T& v) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, std::string>)
      return v;
    else
      return std::monostate{};
  }
  std::vector<std::pair<int, Fn>> listeners_;
  int nextId_ = 1;
};

using Event = EventOf<>;

}  // namespace brim
