#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <unordered_map>

#include "engine/scene/World.h"

namespace eng {

namespace {
// A reply larger than this is cut off as a failure: no pack or service reply comes near it.
constexpr size_t kMaxBody = 512u * 1024u * 1024u;
// Transfers handed to curl at once. More wait in our own queue: curl re-examines every transfer that waits
// for a connection whenever one finishes, which makes a long queue inside curl cost far more than the requests.
constexpr size_t kMaxActive = 8;
using Clock = std::chrono::steady_clock;
}  // namespace

struct HttpCore {
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  std::unordered_map<CURL*, std::shared_ptr<HttpRequest>> active;
  std::deque<std::pair<std::shared_ptr<HttpRequest>, Clock::time_point>> queued;
  // Finished handles, reset and kept: a fresh handle costs more than the request itself.
  std::vector<CURL*> spare;
  std::string caBundle;
  std::string envCaBundle;
  long timeoutMs = 10000;
  bool hooked = false;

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
    }
    active.clear();
    for (auto& [req, since] : queued) {
      curl_easy_cleanup(static_cast<CURL*>(req->easy_));
      req->easy_ = nullptr;
      req->done_cb_ = nullptr;
    }
    queued.clear();
  }

  static size_t onWrite(char* data, size_t size, size_t n, void* user) {
    auto* req = static_cast<HttpRequest*>(user);
    size_t len = size * n;
    if (req->response_.body.size() + len > kMaxBody) return 0;  // aborts the transfer
    req->response_.body.append(data, len);
    return len;
  }

  static int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t) {
    auto* req = static_cast<HttpRequest*>(user);
    req->dlTotal_ = static_cast<double>(dlTotal);
    req->dlNow_ = static_cast<double>(dlNow);
    return 0;
  }

  void hook() {
    if (hooked) return;
    hooked = true;
    Engine::addFrameStep(
        Engine::BeforeHooks, 30, [] { Http::poll(); }, "http");
    Engine::onReset([this] { dropAll(); }, "http");
  }

  std::shared_ptr<HttpRequest> start(const std::string& url, const std::string* postBody, Http::Completion done) {
    hook();
    auto req = std::make_shared<HttpRequest>();
    req->url_ = url;
    req->done_cb_ = std::move(done);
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
    if (postBody) {
      req->postBody_ = *postBody;
      curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(req->postBody_.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, req->postBody_.c_str());
    }
    queued.emplace_back(req, Clock::now());
    admit();
    return req;
  }

  // Hands queued requests to curl while there is room; the time-out counts from the request's creation.
  void admit() {
    while (active.size() < kMaxActive && !queued.empty()) {
      auto [req, since] = std::move(queued.front());
      queued.pop_front();
      CURL* e = static_cast<CURL*>(req->easy_);
      long waited =
          static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, timeoutMs - waited));
      active.emplace(e, req);
      curl_multi_add_handle(multi, e);
    }
  }

  void finish(HttpRequest& req, CURLcode rc) {
    CURL* e = static_cast<CURL*>(req.easy_);
    HttpResponse& r = req.response_;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
    if (rc != CURLE_OK) {
      r.networkError = true;
      r.error = req.errbuf_[0] ? std::string(req.errbuf_) : std::string(curl_easy_strerror(rc));
      r.body.clear();
    } else if (r.status >= 400) {
      r.httpError = true;
      r.error = "HTTP error " + std::to_string(r.status);
      r.body.clear();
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

  void poll() {
    if (active.empty() && queued.empty()) return;
    int running = 0;
    curl_multi_perform(multi, &running);
    std::vector<std::shared_ptr<HttpRequest>> finished;
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      auto it = active.find(m->easy_handle);
      if (it == active.end()) continue;
      auto req = it->second;
      active.erase(it);
      finish(*req, m->data.result);
      finished.push_back(std::move(req));
    }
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
  return static_cast<float>(std::min(1.0, dlNow_ / dlTotal_));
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

void Http::setCaBundle(const std::string& pemPath) { core().caBundle = pemPath; }
void Http::setTimeout(float seconds) { core().timeoutMs = std::max(1L, static_cast<long>(seconds * 1000.0f)); }
float Http::timeout() { return static_cast<float>(core().timeoutMs) / 1000.0f; }
void Http::poll() { core().poll(); }
size_t Http::inFlight() { return core().active.size() + core().queued.size(); }

}  // namespace eng
