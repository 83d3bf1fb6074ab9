#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "services/wwwRequest.h"

// The requests of one web service's client: each is a form POST to AppUrl + path; it waits in Pending, moves to
// Requests every 0.5 s and leaves it once done, at the 5 s clean-up. Self is the client, made by make_shared or
// a shared_ptr of its own, so that the re-arming timers hold it only weakly.
template <class Self>
class RequestQueue : public std::enable_shared_from_this<Self> {
 public:
  std::string AppUrl;
  std::vector<std::shared_ptr<wwwRequest>> Requests;
  std::vector<std::shared_ptr<wwwRequest>> Pending;

  std::shared_ptr<wwwRequest> request(const std::string& service_url, WebCallbacks::wwwCallback callback_ok,
                                      WebCallbacks::errCallback callback_err) {
    auto req = std::make_shared<wwwRequest>(AppUrl + service_url, std::move(callback_ok), std::move(callback_err));
    Pending.push_back(req);
    return req;
  }

  // One form field of a call, as it goes on the wire.
  struct Field {
    Field(const char* n, std::string v) : name(n), value(std::move(v)) {}
    Field(const char* n, int v) : name(n), value(std::to_string(v)) {}
    const char* name;
    std::string value;
  };
  using Reply = void (Self::*)(const std::vector<std::string>& reply);
  using Failure = void (Self::*)(const std::string& errcode, const std::string& errmsg);
  // Sends one call to AppUrl + `service_url` with `fields` in their order, and routes its reply to the client's
  // `ok` and its failure to `err`. The client is held weakly: an outcome after it is gone reaches nothing.
  void send(const std::string& service_url, std::initializer_list<Field> fields, Reply ok, Failure err) {
    std::weak_ptr<Self> weak = this->weak_from_this();
    auto req = request(
        service_url,
        [weak, ok](const std::vector<std::string>* reply) {
          if (auto s = weak.lock()) ((*s).*ok)(*reply);
        },
        [weak, err](const std::string& code, const std::string& msg) {
          if (auto s = weak.lock()) ((*s).*err)(code, msg);
        });
    for (const Field& f : fields) req->addField(f.name, f.value);
    req->run();
  }
  void addPending() {
    for (auto& r : Pending) Requests.push_back(r);
    Pending.clear();
    after(0.5f, &RequestQueue::addPending);
  }
  void clean() {
    std::erase_if(Requests, [](const std::shared_ptr<wwwRequest>& r) { return r->Done; });
    after(5.0f, &RequestQueue::clean);
  }

 protected:
  // Both timers, once the client is owned.
  void startTimers() {
    addPending();
    after(5.0f, &RequestQueue::clean);
  }

 private:
  void after(float seconds, void (RequestQueue::*step)()) {
    std::weak_ptr<Self> weak = this->weak_from_this();
    Clock::evt(Handlers::Simple([weak, step] {
                 if (auto s = weak.lock()) (static_cast<RequestQueue*>(s.get())->*step)();
               }),
               seconds, true, false, "");
  }
};
