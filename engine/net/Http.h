#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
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
  std::string body;   // left empty on any error, and for a download to a file
  bool failed() const { return networkError || httpError; }
};

// One request in flight or finished. Only the main thread touches it.
class HttpRequest {
 public:
  bool isDone() const { return done_; }
  // Share of the body received so far, 0 to 1; 1 once done. A resumed download counts what its file held.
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
  double dlNow_ = 0, dlTotal_ = 0, ulNow_ = 0;
  std::chrono::steady_clock::time_point moved_;  // the last byte either way (or the request's creation)
  bool done_ = false;
  // A download to a file: the file, the bytes it held at the start (asked for no more), and where the
  // body goes once its first bytes show what the server sent.
  std::string file_;
  uint64_t held_ = 0, wrote_ = 0;
  enum class Sink { Memory, Undecided, File, Drop } sink_ = Sink::Memory;
  std::FILE* out_ = nullptr;
  void* easy_ = nullptr;
  char errbuf_[256] = {};
  // What curl's attempts at this request have done: a form is never written twice where the service may
  // have taken it, and one stopped before it was written goes once more on a connection of its own.
  bool form_ = false;
  int attempts_ = 0;
  long written_ = 0, connects_ = 0;  // curl's counts as the last attempt began
  bool resend_ = false, resent_ = false;
  std::string lost_;  // why a form that may have reached the service was not sent again
};

// HTTPS client over one curl multi handle, polled once per frame. Every request completes exactly once, on
// the main thread, inside the frame (its callback runs, then isDone() reads true). Peer and host verification
// are always on; only https addresses are accepted. Every request has a time-out (10 s unless changed),
// reported as a network error: no byte may take longer than that to come or go (from the request's creation
// for the first), so a large download takes as long as it needs while it moves. An engine reset drops the
// requests in flight without calling them back.
//
// Connections are kept for the next request to the same service only while idle for less than 1 s, well
// inside the 2 s after which the services close an idle one. A request about to go out on a kept connection
// that the service has closed meanwhile is stopped before a byte is written and sent once more on a new
// connection. A form is never sent twice where the service may have taken it: once it has gone out, a
// connection lost before the reply fails the request. A GET, which changes nothing at the service, may go
// again on another connection.
class Http {
 public:
  using Form = std::vector<std::pair<std::string, std::string>>;
  using Completion = std::function<void(const HttpResponse&)>;

  // A form POST: the fields as application/x-www-form-urlencoded, in the given order.
  static std::shared_ptr<HttpRequest> post(const std::string& url, const Form& fields, Completion done = {});
  // A GET; poll downloadProgress() while it runs.
  static std::shared_ptr<HttpRequest> get(const std::string& url, Completion done = {});
  // A GET whose body goes to `file` as it arrives. Bytes the file already holds are not fetched again: the
  // request asks for the rest (a byte range), and a server that sends the whole body instead starts the
  // file afresh. What arrived stays in the file when the transfer fails, for the next attempt; an error
  // reply leaves the file as it was. A file that already holds the whole body completes without a failure; one
  // that holds more than the body is emptied, and the request fails.
  static std::shared_ptr<HttpRequest> download(const std::string& url, const std::string& file, Completion done = {});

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
