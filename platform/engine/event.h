// Event<Args...>: a list of handlers, as a button's click or a toggle's change. Handlers can be added with an
// id, removed one by one or all at once; handlers added or removed while the event runs take effect next time.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace td {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  int AddListener(Handler h) {
    handlers_.emplace_back(nextId_, std::move(h));
    return nextId_++;
  }
  void RemoveListener(int id) {
    std::erase_if(handlers_, [id](auto& p) { return p.first == id; });
  }
  void RemoveAllListeners() { handlers_.clear(); }
  size_t listenerCount() const { return handlers_.size(); }

  void Invoke(Args... args) {
    auto snapshot = handlers_;
    for (auto& [id, h] : snapshot) h(args...);
  }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int nextId_ = 1;
};

}  // namespace td
