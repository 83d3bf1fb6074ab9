#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/Http.h"

// The callback types of every web call. They belong to the account client, which names them
// RemoteAPI::wwwCallback, RemoteAPI::errCallback and RemoteAPI::apiCallback.
struct WebCallbacks {
  // Success: the reply split on ";", field 0 being "ok". Where a reply is handed on to a screen, a null
  // reply means the call failed.
  using wwwCallback = std::function<void(const std::vector<std::string>* reply)>;
  // Failure: a transport code ("N00", "N01", "N02") or the service's own, with its message.
  using errCallback = std::function<void(const std::string& errcode, const std::string& errmsg)>;
  // What the account client reports to its callers: "ok" or a code, and a message.
  using apiCallback = std::function<void(const std::string& rcode, const std::string& msg)>;
};

// Separator constants; nothing reads them.
struct Delim {
  static constexpr const char* D0 = ";";
  static constexpr const char* D1 = "_";
  static constexpr const char* D2 = ",";
  static constexpr const char* D3 = ":";
  static constexpr const char* D4 = ".";
  static constexpr char SD0[1] = {';'};
  static constexpr char SD1[1] = {'_'};
  static constexpr char SD2[1] = {','};
  static constexpr char SD3[1] = {':'};
  static constexpr char SD4[1] = {'.'};
};

// One form POST to a web service and the decoding of its one-line reply. The outcome arrives exactly once,
// on the main thread, through Ok or Err; Done is set after that callback has returned. Make it with
// std::make_shared: while in flight the request keeps itself alive.
class wwwRequest : public std::enable_shared_from_this<wwwRequest> {
 public:
  wwwRequest(std::string url, WebCallbacks::wwwCallback ok, WebCallbacks::errCallback err);

  void addField(const std::string& name, const std::string& value, bool chk = false);
  void addField(const std::string& name, int value);
  void addFieldChk(const std::string& name, const std::string& value);
  // Sends the request; called once, after the last field. A second call does nothing.
  void run();
  // Completion, called on the main thread when the request has finished.
  void OnData(const eng::HttpResponse& op);
  static std::string chk_eval(const std::string& dat);

  // Splits a reply at every ";" (another text at every `sep`), keeping empty fields.
  static std::vector<std::string> split(const std::string& body, char sep = ';');

  std::string URL;
  eng::Http::Form Post;
  std::shared_ptr<eng::HttpRequest> Req;
  WebCallbacks::wwwCallback Ok;
  WebCallbacks::errCallback Err;
  bool Done = false;
};
