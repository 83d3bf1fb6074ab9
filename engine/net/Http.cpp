#include "engine/net/Http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "engine/scene/World.h"

namespace eng {

namespace {
// A reply larger than this is cut off as a failure: no pack or service reply comes near it.
constexpr size_t kMaxBody = 512u * 1024u * 1024u;
// Transfers handed to curl at once. More wait in our own queue: curl re-examines every transfer that waits
// for a connection whenever one finishes, which makes a long queue inside curl cost far more than the requests.
constexpr size_t kMaxActive = 8;
// How long a connection may have been idle and still carry the next request, in curl's whole seconds: 0 lets
// it go once idle for 1 s. The services close a connection idle for 2 s (the server's
// HttpLimits::idleSeconds); a request written as they close it is lost with it, and may not be sent again.
constexpr long kKeepIdleSeconds = 0;
using Clock = std::chrono::steady_clock;

// The first byte of "bytes <first>-<last>/<size>", or the size of "bytes */<size>" (`ofWhole`).
bool readContentRange(CURL* e, bool ofWhole, uint64_t& out) {
  curl_header* h = nullptr;
  if (curl_easy_header(e, "Content-Range", 0, CURLH_HEADER, -1, &h) != CURLHE_OK || !h || !h->value) return false;
  std::string_view v(h->value);
  constexpr std::string_view kUnit = "bytes ";
  if (v.substr(0, kUnit.size()) != kUnit) return false;
  v.remove_prefix(kUnit.size());
  if (ofWhole) {
    if (v.substr(0, 2) != "*/") return false;
    v.remove_prefix(2);
  }
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
  return ec == std::errc() && end != v.data() && (ofWhole ? end == v.data() + v.size() : *end == '-');
}

int portOf(const sockaddr_storage& a) {
  if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
  if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
  return -1;
}

// An address as curl reports it ("127.0.0.1", "::1").
bool hasIp(const sockaddr_storage& a, const char* ip) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* bytes = a.ss_family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in&>(a).sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr);
  return inet_ntop(a.ss_family, bytes, text, sizeof text) && ip && ip == std::string_view(text);
}

// Whether something waits unread on a connection that carries no request: on a kept HTTP/1.1 connection
// that is the service's close (a TLS close_notify, the end of the stream) or a reset.
bool spokenWhileIdle(curl_socket_t s) {
  char byte;
  ssize_t n = ::recv(s, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}
}  // namespace

struct HttpCore;
namespace {
HttpCore& core();
}  // namespace

struct HttpCore {
  using Sink = HttpRequest::Sink;
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  std::unordered_map<CURL*, std::shared_ptr<HttpRequest>> active;
  std::deque<std::shared_ptr<HttpRequest>> queued;
  // Finished handles, reset and kept: a fresh handle costs more than the request itself.
  std::vector<CURL*> spare;
  std::string caBundle;
  std::string envCaBundle;
  long timeoutMs = 10000;
  bool hooked = false;
  // The sockets of curl's connections, open or kept, so that a kept one can be looked at before it is used.
  std::vector<curl_socket_t> sockets;

  HttpCore() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    // No "Expect: 100-continue" round trip on larger forms.
    headers = curl_slist_append(nullptr, "Expect:");
    if (const char* env = std::getenv("RIFFDUEL_CA_BUNDLE")) envCaBundle = env;
  }
  ~HttpCore() {
    dropAll();
    for (CURL* e : spare) curl_easy_cleanup(e);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    curl_global_cleanup();
  }

  void dropAll() {
    for (auto& [easy, req] : active) {
      curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      req->easy_ = nullptr;
      req->done_cb_ = nullptr;  // the callback may hold its own request's owner
      if (req->out_) std::fclose(req->out_);
      req->out_ = nullptr;
    }
    active.clear();
    for (auto& req : queued) {
      curl_easy_cleanup(static_cast<CURL*>(req->easy_));
      req->easy_ = nullptr;
      req->done_cb_ = nullptr;
    }
    queued.clear();
  }

  // Returning less than `len` aborts the transfer.
  static size_t onWrite(char* data, size_t size, size_t n, void* user) {
    auto* req = static_cast<HttpRequest*>(user);
    size_t len = size * n;
    req->moved_ = Clock::now();
    if (req->sink_ == Sink::Undecided && !openFile(*req)) return 0;
    switch (req->sink_) {
      case Sink::Memory:
        if (req->response_.body.size() + len > kMaxBody) return 0;
        req->response_.body.append(data, len);
        return len;
      case Sink::File:
        if (req->held_ + req->wrote_ + len > kMaxBody) return 0;
        req->wrote_ += len;
        return std::fwrite(data, 1, len, req->out_);
      default:  // an error reply's body
        return len;
    }
  }

  // Where a download's body goes, once its status is known: a range that starts where the file ends is
  // added to it, a whole body replaces it, an error reply leaves it alone.
  static bool openFile(HttpRequest& req) {
    long status = 0;
    CURL* e = static_cast<CURL*>(req.easy_);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    uint64_t first = 0;
    if (status == 206 && (!readContentRange(e, false, first) || first != req.held_)) return false;
    if (status != 200 && status != 206) {
      req.sink_ = Sink::Drop;
      return true;
    }
    if (status == 200) req.held_ = 0;
    req.out_ = std::fopen(req.file_.c_str(), status == 200 ? "wb" : "ab");
    req.sink_ = req.out_ ? Sink::File : Sink::Drop;
    return req.out_ != nullptr;
  }

  static curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* a) {
    curl_socket_t s = ::socket(a->family, a->socktype, a->protocol);
    if (s != CURL_SOCKET_BAD) static_cast<HttpCore*>(user)->sockets.push_back(s);
    return s;
  }
  static int onCloseSocket(void* user, curl_socket_t s) {
    std::erase(static_cast<HttpCore*>(user)->sockets, s);
    return ::close(s);
  }

  // The socket of the connection between these two ends; CURL_SOCKET_BAD when none.
  curl_socket_t socketOf(const char* peerIp, int peerPort, int localPort) const {
    for (curl_socket_t s : sockets) {
      sockaddr_storage local{}, peer{};
      socklen_t localLen = sizeof local, peerLen = sizeof peer;
      if (::getsockname(s, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
          ::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
        continue;
      if (portOf(local) == localPort && portOf(peer) == peerPort && hasIp(peer, peerIp)) return s;
    }
    return CURL_SOCKET_BAD;
  }

  // Runs as curl is about to write the request on a connection, at the first attempt and at each of its own
  // re-sends. curl 7.88 re-sends by itself when a kept connection dies before any byte of the reply, even
  // when the request had gone out whole (the service may have acted on it), and takes any other kept
  // connection for that, however dead: its test of an idle TLS connection counts the service's close_notify,
  // waiting unread, as life. Returning non-zero stops the transfer before a byte of the request is written.
  static int onPrereq(void* user, char* peerIp, char*, int peerPort, int localPort) {
    auto* req = static_cast<HttpRequest*>(user);
    auto* e = static_cast<CURL*>(req->easy_);
    long written = 0, connects = 0;
    curl_easy_getinfo(e, CURLINFO_REQUEST_SIZE, &written);
    curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &connects);
    bool again = req->attempts_++ > 0;
    bool wrote = written > req->written_;  // the attempt before put request bytes on its connection
    bool kept = connects == req->connects_;
    req->written_ = written;
    req->connects_ = connects;
    // curl re-sends only after a kept connection died with no byte of the reply. A form that went out, in
    // part or whole, may have been taken: it fails. A GET changes nothing at the service: curl may re-send it.
    if (again && wrote && req->form_) {
      req->lost_ = req->errbuf_[0] ? std::string(req->errbuf_) : std::string("Empty reply from server");
      return CURL_PREREQFUNC_ABORT;
    }
    // The service closes a kept connection only while no request is on it, and reads nothing after: a close
    // waiting here came before this request, which has not been written, so it can go once more on a new one.
    if (kept && !req->resent_) {
      curl_socket_t s = core().socketOf(peerIp, peerPort, localPort);
      if (s != CURL_SOCKET_BAD && spokenWhileIdle(s)) {
        req->resend_ = true;
        return CURL_PREREQFUNC_ABORT;
      }
    }
    return CURL_PREREQFUNC_OK;
  }

  static int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t ulNow) {
    auto* req = static_cast<HttpRequest*>(user);
    if (static_cast<double>(dlNow) > req->dlNow_ || static_cast<double>(ulNow) > req->ulNow_)
      req->moved_ = Clock::now();
    req->dlTotal_ = static_cast<double>(dlTotal);
    req->dlNow_ = static_cast<double>(dlNow);
    req->ulNow_ = static_cast<double>(ulNow);
    return 0;
  }

  void hook() {
    if (hooked) return;
    hooked = true;
    Engine::addFrameStep(
        Engine::BeforeHooks, 30, [] { Http::poll(); }, "http");
    Engine::onReset([this] { dropAll(); }, "http");
  }

  std::shared_ptr<HttpRequest> start(const std::string& url, const std::string* postBody, Http::Completion done,
                                     const std::string& file = "") {
    hook();
    auto req = std::make_shared<HttpRequest>();
    req->url_ = url;
    req->done_cb_ = std::move(done);
    req->moved_ = Clock::now();
    CURL* e = nullptr;
    if (!spare.empty()) {
      e = spare.back();
      spare.pop_back();
    } else {
      e = curl_easy_init();
    }
    req->easy_ = e;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string& ca = caBundle.empty() ? envCaBundle : caBundle;
    if (!ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, req->errbuf_);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpCore::onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, req.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &HttpCore::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, req.get());
    curl_easy_setopt(e, CURLOPT_MAXAGE_CONN, kKeepIdleSeconds);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &HttpCore::onOpenSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &HttpCore::onCloseSocket);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &HttpCore::onPrereq);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, req.get());
    if (postBody) {
      req->form_ = true;
      req->postBody_ = *postBody;
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(req->postBody_.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, req->postBody_.c_str());
    }
    if (!file.empty()) {
      req->file_ = file;
      req->sink_ = Sink::Undecided;
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
      auto size = std::filesystem::file_size(file, ec);
      req->held_ = ec ? 0 : static_cast<uint64_t>(size);
      if (req->held_ > 0) curl_easy_setopt(e, CURLOPT_RANGE, (std::to_string(req->held_) + "-").c_str());
    }
    queued.push_back(req);
    admit();
    return req;
  }

  // Hands queued requests to curl while there is room.
  void admit() {
    while (active.size() < kMaxActive && !queued.empty()) {
      auto req = std::move(queued.front());
      queued.pop_front();
      CURL* e = static_cast<CURL*>(req->easy_);
      active.emplace(e, req);
      curl_multi_add_handle(multi, e);
    }
  }

  bool stalled(const HttpRequest& req, Clock::time_point now) const {
    return now - req.moved_ > std::chrono::milliseconds(timeoutMs);
  }

  // Ends a request that has moved no byte for the time-out, in the queue or in curl.
  void timeOut(HttpRequest& req) {
    std::snprintf(req.errbuf_, sizeof req.errbuf_, "Operation timed out: no data for %.1f s",
                  static_cast<double>(timeoutMs) / 1000.0);
    finish(req, CURLE_OPERATION_TIMEDOUT);
  }

  void finish(HttpRequest& req, CURLcode rc) {
    CURL* e = static_cast<CURL*>(req.easy_);
    HttpResponse& r = req.response_;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
    if (!req.file_.empty()) rc = closeFile(req, rc);
    uint64_t size = 0;
    // A download whose file already held the whole body: the server has nothing more to send.
    bool whole =
        !req.file_.empty() && rc == CURLE_OK && r.status == 416 && readContentRange(e, true, size) && size == req.held_;
    if (rc != CURLE_OK) {
      r.networkError = true;
      r.error = req.errbuf_[0] ? std::string(req.errbuf_) : std::string(curl_easy_strerror(rc));
      if (!req.lost_.empty()) r.error = req.lost_;
      r.body.clear();
    } else if (r.status >= 400 && !whole) {
      r.httpError = true;
      r.error = "HTTP error " + std::to_string(r.status);
      r.body.clear();
      std::error_code ec;
      if (r.status == 416 && !req.file_.empty()) std::filesystem::remove(req.file_, ec);  // longer than the body
    }
    curl_multi_remove_handle(multi, e);
    req.easy_ = nullptr;
    if (spare.size() < 16) {
      curl_easy_reset(e);
      spare.push_back(e);
    } else {
      curl_easy_cleanup(e);
    }
  }

  // A request stopped before a byte of it was written, on a kept connection the service had closed: once
  // more, on a new connection, which the service has not had a moment to let go.
  void resend(HttpRequest& req) {
    CURL* e = static_cast<CURL*>(req.easy_);
    curl_multi_remove_handle(multi, e);
    req.resend_ = false;
    req.resent_ = true;
    req.attempts_ = 0;
    req.written_ = req.connects_ = 0;
    req.errbuf_[0] = '\0';
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_multi_add_handle(multi, e);
  }

  // Closes a download's file; a whole body of no bytes empties it. A failed write fails the request.
  static CURLcode closeFile(HttpRequest& req, CURLcode rc) {
    if (rc == CURLE_OK && req.sink_ == Sink::Undecided && req.response_.status == 200)
      req.out_ = std::fopen(req.file_.c_str(), "wb");
    if (req.out_ && std::fclose(req.out_) != 0 && rc == CURLE_OK) rc = CURLE_WRITE_ERROR;
    req.out_ = nullptr;
    return rc;
  }

  void poll() {
    if (active.empty() && queued.empty()) return;
    int running = 0;
    curl_multi_perform(multi, &running);
    std::vector<std::shared_ptr<HttpRequest>> finished, stopped;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      auto it = active.find(m->easy_handle);
      if (it == active.end()) continue;
      auto req = it->second;
      if (req->resend_ && m->data.result == CURLE_ABORTED_BY_CALLBACK) {
        stopped.push_back(std::move(req));
        continue;
      }
      active.erase(it);
      finish(*req, m->data.result);
      finished.push_back(std::move(req));
    }
    for (auto& req : stopped) resend(*req);
    // Requests that moved no byte for the time-out, in curl or still queued.
    auto now = Clock::now();
    auto timeOutIn = [&](auto& list, auto requestOf) {
      for (auto it = list.begin(); it != list.end();) {
        std::shared_ptr<HttpRequest>& req = requestOf(*it);
        if (!stalled(*req, now)) {
          ++it;
          continue;
        }
        timeOut(*req);
        finished.push_back(std::move(req));
        it = list.erase(it);
      }
    };
    timeOutIn(active, [](auto& entry) -> std::shared_ptr<HttpRequest>& { return entry.second; });
    timeOutIn(queued, [](auto& entry) -> std::shared_ptr<HttpRequest>& { return entry; });
    admit();
    // Callbacks last: they may start new requests.
    for (auto& req : finished) {
      req->done_ = true;
      auto cb = std::move(req->done_cb_);
      req->done_cb_ = nullptr;
      if (cb) cb(req->response_);
    }
  }
};

namespace {
HttpCore& core() {
  static HttpCore c;
  return c;
}
}  // namespace

float HttpRequest::downloadProgress() const {
  if (done_) return 1.0f;
  if (dlTotal_ <= 0) return 0.0f;
  double held = static_cast<double>(held_);
  return static_cast<float>(std::min(1.0, (held + dlNow_) / (held + dlTotal_)));
}

std::string Http::encodeForm(const Form& fields) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  auto enc = [&](const std::string& s) {
    for (unsigned char c : s) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
          c == '_' || c == '~') {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
  };
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += '&';
    enc(fields[i].first);
    out += '=';
    enc(fields[i].second);
  }
  return out;
}

std::shared_ptr<HttpRequest> Http::post(const std::string& url, const Form& fields, Completion done) {
  std::string body = encodeForm(fields);
  return core().start(url, &body, std::move(done));
}

std::shared_ptr<HttpRequest> Http::get(const std::string& url, Completion done) {
  return core().start(url, nullptr, std::move(done));
}

std::shared_ptr<HttpRequest> Http::download(const std::string& url, const std::string& file, Completion done) {
  return core().start(url, nullptr, std::move(done), file);
}

void Http::setCaBundle(const std::string& pemPath) { core().caBundle = pemPath; }
void Http::setTimeout(float seconds) { core().timeoutMs = std::max(1L, static_cast<long>(seconds * 1000.0f)); }
float Http::timeout() { return static_cast<float>(core().timeoutMs) / 1000.0f; }
void Http::poll() { core().poll(); }
size_t Http::inFlight() { return core().active.size() + core().queued.size(); }

}  // namespace eng
