#pragma once
#include <pthread.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

// Threads that one owner starts and joins: reap() joins those that have finished, joinAll() (and the
// destructor) the rest. Only the owner's thread calls these. The threads get a small stack, since a program
// may run thousands of short ones.
class ThreadGroup {
 public:
  ThreadGroup() = default;
  ~ThreadGroup() { joinAll(); }
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // Runs fn on a new thread; false, with the reason in `error`, when the system refuses one.
  bool spawn(std::function<void()> fn, std::string& error);
  void reap();
  void joinAll();
  // Threads started and not joined yet.
  size_t size() const { return threads_.size(); }

 private:
  struct Entry {
    pthread_t id;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Entry> threads_;
};

}  // namespace eng
