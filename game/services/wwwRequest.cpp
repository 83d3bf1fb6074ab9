/*
 * Collects form fields, posts them once and turns the reply into a success or an error callback.
 * OnData sorts the outcome in a fixed order: transport failure, empty body, then the first reply
 * field; afterwards it drops both callbacks.
 */
#include "services/wwwRequest.h"

#include <cstdint>

wwwRequest::wwwRequest(std::string url, WebCallbacks::wwwCallback ok, WebCallbacks::errCallback err)
    : URL(std::move(url)), Ok(std::move(ok)), Err(std::move(err)) {}

void wwwRequest::addField(const std::string& name, const std::string& value, bool) { Post.emplace_back(name, value); }

void wwwRequest::addField(const std::string& name, int value) { Post.emplace_back(name, std::to_string(value)); }

void wwwRequest::addFieldChk(const std::string& name, const std::string& value) { Post.emplace_back(name, value); }

void wwwRequest::run() {
  if (Req) return;  // never sent twice
  auto self = shared_from_this();
  Req = eng::Http::post(URL, Post, [self](const eng::HttpResponse& op) { self->OnData(op); });
}

// An empty body gives one empty field and "ok;;7" gives three, so the result has at least one
// element and OnData can read f[0] unchecked.
std::vector<std::string> wwwRequest::split(const std::string& body, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t p = body.find(sep, start);
    if (p == std::string::npos) {
      out.push_back(body.substr(start));
      return out;
    }
    out.push_back(body.substr(start, p - start));
    start = p + 1;
  }
}

void wwwRequest::OnData(const eng::HttpResponse& op) {
  if (Done) return;
  auto deliverErr = [this](const std::string& code, const std::string& msg) {
    if (Err) Err(code, msg);
  };
  if (op.failed()) {
    deliverErr("N00", op.error);
  } else if (op.body.empty()) {
    deliverErr("N01", "System error");
  } else {
    std::vector<std::string> f = split(op.body);
    if (f[0] == "err") {
      if (f.size() < 3)
        deliverErr("N01", "System error");
      else
        deliverErr(f[1], f[2]);
    } else if (f[0] == "ok") {
      // The list is local to this branch, so the pointer is valid only until the callback returns;
      // a receiver must copy what it keeps.
      if (Ok) Ok(&f);
    } else {
      deliverErr("N02", "Invalid server response format");
    }
  }
  Done = true;
  // The callbacks often hold their receiver; a finished request lets go of it.
  Ok = nullptr;
  Err = nullptr;
}

std::string wwwRequest::chk_eval(const std::string& dat) {
  // For "A", code 65, 65 * 31 + 17 = 2032 leaves 14 after the modulo, so the result is "21".
  uint64_t sum = 7;
  for (unsigned char c : dat) sum += (static_cast<uint64_t>(c) * 31u + 17u) % 1009u;
  return std::to_string(sum);
}
