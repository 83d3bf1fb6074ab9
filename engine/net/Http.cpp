#include "engine/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "engine/scene/World.h"

namespace eng {

namespace {
// A reply larger than this is cut off as a failure: no pack or service reply comes near it.
constexpr size_t kMaxBody = 512u * 1024u * 1024u;
}  // namespace

struct HttpCore {
  CURLM* multi = nullptr;
  curl_slist* headers = nullptr;
  std::unordered_map<CURL*, std::shared_ptr<HttpRequest>> active;
  std::string caBundle;
  long timeoutMs = 10000;
  bool hooked = false;

  HttpCore() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
    // Requests to one service share a few kept-alive connections instead of opening one each.
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 8L);
    // No "Expect: 100-continue" round trip on larger forms.
    headers = curl_slist_append(nullptr, "Expect:");
  }
  ~HttpCore() {
    dropAll();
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
    CURL* e = curl_easy_init();
    req->easy_ = e;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string ca = caBundle;
    if (ca.empty())
      if (const char* env = std::getenv("RIFFDUEL_CA_BUNDLE")) ca = env;
    if (!ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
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
    active.emplace(e, req);
    curl_multi_add_handle(multi, e);
    return req;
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
    curl_easy_cleanup(e);
    req.easy_ = nullptr;
  }

  void poll() {
    if (active.empty()) return;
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
size_t Http::inFlight() { return core().active.size(); }

}  // namespace eng
