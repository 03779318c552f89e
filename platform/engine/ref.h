// Ref<T>: a non-owning reference to a scene object or component that knows when its target is gone.
// Scene objects and components are owned by the scene graph and may be destroyed while others still point
// at them (a registered screen object of an unloaded scene); a Ref then reads as empty instead of dangling.
#pragma once

#include <memory>

namespace td {

// Held by every scene object and component; Refs watch it.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  Lifetime(const Lifetime&) : token_(std::make_shared<char>(0)) {}
  Lifetime& operator=(const Lifetime&) { return *this; }
  std::weak_ptr<char> watch() const { return token_; }
  void end() { token_.reset(); }
  bool alive() const { return token_ != nullptr; }

 private:
  std::shared_ptr<char> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // T must expose `const Lifetime& lifetime() const`.
  Ref(T* target) : ptr_(target), watch_(target ? target->lifetime().watch() : std::weak_ptr<char>{}) {}
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.get()), watch_(other.get() ? other.get()->lifetime().watch() : std::weak_ptr<char>{}) {}

  T* get() const { return watch_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> watch_;
};

}  // namespace td
