#pragma once
// Weak handles to engine objects. A Ref reads null once its target has been destroyed, so
// components can hold references across frames without dangling.
#include <memory>
#include <type_traits>

namespace brim {

struct LifeToken {
  bool alive = true;
};

// Base of everything a Ref can point at (game objects and components).
class Object {
 public:
  Object() : life_(std::make_shared<LifeToken>()) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  const std::shared_ptr<LifeToken>& life() const { return life_; }

 private:
  std::shared_ptr<LifeToken> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? static_cast<const Object*>(p)->life() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace brim
