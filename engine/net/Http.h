#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// What a finished request came back with.
struct HttpResponse {
  // The request never got an HTTP answer: refused, unresolved, lost, TLS failure or time-out.
  bool networkError = false;
  // An answer came with a status of 400 or above.
  bool httpError = false;
  long status = 0;    // 0 without an answer
  std::string error;  // the client's error text; empty on success
  std::string body;   // left empty on any error
  bool failed() const { return networkError || httpError; }
};

// One request in flight or finished. Only the main thread touches it.
class HttpRequest {
 public:
  bool isDone() const { return done_; }
  // Share of the body received so far, 0 to 1; 1 once done.
  float downloadProgress() const;
  const HttpResponse& response() const { return response_; }
  const std::string& url() const { return url_; }

 private:
  friend class Http;
  friend struct HttpCore;
  std::string url_;
  std::string postBody_;
  HttpResponse response_;
  std::function<void(const HttpResponse&)> done_cb_;
  double dlNow_ = 0, dlTotal_ = 0;
  bool done_ = false;
  void* easy_ = nullptr;
  char errbuf_[256] = {};
};

// HTTPS client over one curl multi handle, polled once per frame. Every request completes exactly once, on
// the main thread, inside the frame (its callback runs, then isDone() reads true). Peer and host verification
// are always on; only https addresses are accepted. Every request has a time-out (10 s unless changed),
// reported as a network error. An engine reset drops the requests in flight without calling them back.
class Http {
 public:
  using Form = std::vector<std::pair<std::string, std::string>>;
  using Completion = std::function<void(const HttpResponse&)>;

  // A form POST: the fields as application/x-www-form-urlencoded, in the given order.
  static std::shared_ptr<HttpRequest> post(const std::string& url, const Form& fields, Completion done = {});
  // A GET; poll downloadProgress() while it runs.
  static std::shared_ptr<HttpRequest> get(const std::string& url, Completion done = {});

  // name=value pairs joined by "&", both percent-encoded (unreserved characters kept, blank as "%20").
  static std::string encodeForm(const Form& fields);

  // The CA certificates trusted for peers: a PEM file. "" means $RIFFDUEL_CA_BUNDLE when set, else the
  // system's store.
  static void setCaBundle(const std::string& pemPath);
  static void setTimeout(float seconds);
  static float timeout();

  // Drives transfers and delivers completions; the engine runs it every frame. Tests may call it directly.
  static void poll();
  static size_t inFlight();
};

}  // namespace eng
