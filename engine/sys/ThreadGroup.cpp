#include "engine/sys/ThreadGroup.h"

#include <cstring>
#include <exception>

#include "engine/sys/Log.h"

namespace eng {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kStackBytes = 1 << 20;  // the sanitizers' frames are larger
#else
constexpr size_t kStackBytes = 256 << 10;
#endif

struct Start {
  std::function<void()> fn;
  std::shared_ptr<std::atomic<bool>> done;
};

void* run(void* arg) {
  std::unique_ptr<Start> s(static_cast<Start*>(arg));
  try {
    s->fn();
  } catch (const std::exception& e) {
    Log::write(std::string("thread ended by an exception >> ") + e.what());
  } catch (...) {
    Log::write("thread ended by an exception");
  }
  s->fn = nullptr;  // what it captured goes before the thread is reported finished
  s->done->store(true, std::memory_order_release);
  return nullptr;
}

}  // namespace

bool ThreadGroup::spawn(std::function<void()> fn, std::string& error) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto* start = new Start{std::move(fn), done};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kStackBytes);
  pthread_t id;
  int rc = pthread_create(&id, &attr, run, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    error = std::strerror(rc);
    return false;
  }
  threads_.push_back({id, std::move(done)});
  return true;
}

void ThreadGroup::reap() {
  for (size_t i = 0; i < threads_.size();) {
    if (threads_[i].done->load(std::memory_order_acquire)) {
      pthread_join(threads_[i].id, nullptr);
      threads_[i] = threads_.back();
      threads_.pop_back();
    } else {
      ++i;
    }
  }
}

void ThreadGroup::joinAll() {
  for (auto& t : threads_) {
    // An owner let go by its own last thread cannot wait for that thread; it ends on its own.
    if (pthread_equal(t.id, pthread_self()))
      pthread_detach(t.id);
    else
      pthread_join(t.id, nullptr);
  }
  threads_.clear();
}

}  // namespace eng
