#include "server/HttpsServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace rdserver {

namespace {
using Clock = std::chrono::steady_clock;

// One client connection, from accept to close.
struct Conn {
  int fd = -1;
  std::string client;
  Clock::time_point since;                                // when it began to wait for the awaited request
  Clock::time_point deadline = Clock::time_point::max();  // when the awaited request must be in; max: none awaited
  unsigned served = 0;
  bool fresh = false;  // listed among its address's connections that have not sent a whole request
  bool cut = false;
};

// One request while its body arrives.
struct Pending {
  std::string body;
  bool tooLarge = false;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Conn* connOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Conn*>(info->socket_context) : nullptr;
}

// The address a client is counted by: IPv4 as it is, IPv6 by its /64, which one subscriber holds whole.
std::string clientOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return "";
  char text[INET6_ADDRSTRLEN] = {};
  if (info->client_addr->sa_family == AF_INET) {
    auto* a = reinterpret_cast<const sockaddr_in*>(info->client_addr);
    return inet_ntop(AF_INET, &a->sin_addr, text, sizeof text) ? text : "";
  }
  if (info->client_addr->sa_family != AF_INET6) return "";
  const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(info->client_addr)->sin6_addr;
  if (IN6_IS_ADDR_V4MAPPED(&a)) return inet_ntop(AF_INET, a.s6_addr + 12, text, sizeof text) ? text : "";
  in6_addr prefix{};
  std::memcpy(prefix.s6_addr, a.s6_addr, 8);
  return inet_ntop(AF_INET6, &prefix, text, sizeof text) ? std::string(text) + "/64" : "";
}
}  // namespace

std::string HttpRequest::header(const char* name) const {
  const char* v =
      conn_ ? MHD_lookup_connection_value(static_cast<MHD_Connection*>(conn_), MHD_HEADER_KIND, name) : nullptr;
  return v ? v : "";
}

struct HttpsServer::Impl {
  std::string cert, key;
  HttpLimits limits;
  HttpHandler handler;
  MHD_Daemon* daemon = nullptr;

  // The connections and their deadlines; the watchdog cuts a connection whose request is late.
  std::mutex mu;
  std::condition_variable cv;
  bool stopping = false;
  std::unordered_set<Conn*> conns;
  size_t live = 0;  // connections not cut
  // Per address, its connections that have not sent a whole request yet, oldest first.
  std::unordered_map<std::string, std::deque<Conn*>> fresh;
  std::thread watchdog;

  void await(Conn* c) {
    std::lock_guard<std::mutex> lock(mu);
    c->since = Clock::now();
    c->deadline = c->since + std::chrono::seconds(limits.requestSeconds);
  }
  void arrived(Conn* c) {
    std::lock_guard<std::mutex> lock(mu);
    c->deadline = Clock::time_point::max();
    unlist(c);
  }

  void unlist(Conn* c) {
    if (!c->fresh) return;
    c->fresh = false;
    auto it = fresh.find(c->client);
    if (it == fresh.end()) return;
    auto& q = it->second;
    q.erase(std::find(q.begin(), q.end(), c));
    if (q.empty()) fresh.erase(it);
  }

  // Closes a connection from outside its thread: the socket is shut down, not closed. MHD still owns it and
  // closes it, and it is never reused while listed, since a connection leaves the list before MHD closes
  // its socket.
  void cut(Conn* c) {
    if (c->cut) return;
    ::shutdown(c->fd, SHUT_RDWR);
    c->cut = true;
    --live;
    unlist(c);
  }

  bool waitedOut(const Conn* c, Clock::time_point now) const {
    return !c->cut && c->deadline != Clock::time_point::max() &&
           now - c->since >= std::chrono::milliseconds(limits.graceMs);
  }

  // A new connection takes its place, or the place of one that holds it without asking.
  void admit(Conn* c, Clock::time_point now) {
    if (limits.waitingPerAddress) {
      auto it = fresh.find(c->client);
      if (it != fresh.end() && it->second.size() >= limits.waitingPerAddress) {
        Conn* oldest = it->second.front();
        if (!waitedOut(oldest, now)) {
          cut(c);
          return;
        }
        cut(oldest);
      }
    }
    fresh[c->client].push_back(c);
    c->fresh = true;
    if (live <= limits.connections) return;
    Conn* idlest = nullptr;
    for (Conn* o : conns)
      if (o != c && waitedOut(o, now) && (!idlest || o->since < idlest->since)) idlest = o;
    cut(idlest ? idlest : c);
  }

  // MHD offers no limit on a request's whole arrival, only on silence; a slow client that sends a byte
  // now and then is cut here.
  void watch() {
    std::unique_lock<std::mutex> lock(mu);
    while (!stopping) {
      cv.wait_for(lock, std::chrono::milliseconds(100));
      auto now = Clock::now();
      for (Conn* c : conns)
        if (c->deadline <= now) cut(c);
    }
  }

  static void onConnection(void* cls, MHD_Connection* connection, void** socketContext,
                           MHD_ConnectionNotificationCode toe) {
    auto* self = static_cast<Impl*>(cls);
    if (toe == MHD_CONNECTION_NOTIFY_STARTED) {
      auto* c = new Conn;
      const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      c->fd = info ? info->connect_fd : -1;
      c->client = clientOf(connection);
      c->since = Clock::now();
      c->deadline = c->since + std::chrono::seconds(self->limits.requestSeconds);
      *socketContext = c;
      std::lock_guard<std::mutex> lock(self->mu);
      self->conns.insert(c);
      ++self->live;
      self->admit(c, c->since);
    } else if (auto* c = static_cast<Conn*>(*socketContext)) {
      {
        std::lock_guard<std::mutex> lock(self->mu);
        if (!c->cut) --self->live;
        self->unlist(c);
        self->conns.erase(c);
      }
      delete c;
      *socketContext = nullptr;
    }
  }

  static void onCompleted(void* cls, MHD_Connection* connection, void** reqCls, MHD_RequestTerminationCode) {
    auto* self = static_cast<Impl*>(cls);
    delete static_cast<Pending*>(*reqCls);
    *reqCls = nullptr;
    // Waiting again for a request: silence is cut short again.
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, self->limits.idleSeconds);
    if (Conn* c = connOf(connection)) self->await(c);
  }

  static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                              const char* uploadData, size_t* uploadSize, void** reqCls) {
    auto* self = static_cast<Impl*>(cls);
    Conn* c = connOf(connection);
    if (!c) return MHD_NO;
    auto* p = static_cast<Pending*>(*reqCls);
    if (!p) {
      *reqCls = p = new Pending;
      const char* len = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
      // Refused before a byte of the body is read.
      if (len && std::strtoull(len, nullptr, 10) > self->limits.maxBodyBytes) return self->tooLarge(connection, c);
      return MHD_YES;
    }
    if (*uploadSize) {
      // A chunked body has no length up front: the rest is read and dropped, within the request's time.
      if (p->body.size() + *uploadSize > self->limits.maxBodyBytes) p->tooLarge = true;
      if (!p->tooLarge) p->body.append(uploadData, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    if (p->tooLarge) return self->tooLarge(connection, c);
    HttpRequest req;
    req.method = method;
    req.path = url;
    req.body = std::move(p->body);
    req.client = c->client;
    req.conn_ = connection;
    HttpReply reply;
    try {
      reply = self->handler(req);
    } catch (const std::exception&) {
      reply = HttpReply{};
      reply.status = 500;
    }
    return self->send(connection, c, std::move(reply));
  }

  MHD_Result tooLarge(MHD_Connection* connection, Conn* c) {
    HttpReply r;
    r.status = 413;
    return send(connection, c, std::move(r));
  }

  MHD_Result send(MHD_Connection* connection, Conn* c, HttpReply reply) {
    arrived(c);
    MHD_Response* res = nullptr;
    if (reply.fd >= 0 && reply.length > 0) {
      res = MHD_create_response_from_fd_at_offset64(reply.length, reply.fd, reply.offset);
      if (!res) ::close(reply.fd);
    } else {
      if (reply.fd >= 0) ::close(reply.fd);
      res = MHD_create_response_from_buffer(reply.body.size(), reply.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    if (!res) return MHD_NO;
    if (!reply.contentType.empty())
      MHD_add_response_header(res, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    for (auto& [k, v] : reply.headers) MHD_add_response_header(res, k.c_str(), v.c_str());
    // A refused request closes its connection at once; a busy one is closed now and then.
    if (reply.status >= 400 || ++c->served >= limits.requestsPerConnection)
      MHD_add_response_header(res, MHD_HTTP_HEADER_CONNECTION, "close");
    // A reply is limited by the client taking nothing, not by its length: a reader may pause for a while.
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT, limits.stallSeconds);
    MHD_Result ok = MHD_queue_response(connection, static_cast<unsigned>(reply.status), res);
    MHD_destroy_response(res);
    return ok;
  }
};

HttpsServer::HttpsServer(const std::string& certFile, const std::string& keyFile, HttpLimits limits,
                         HttpHandler handler)
    : impl_(std::make_unique<Impl>()) {
  impl_->cert = readFile(certFile);
  impl_->key = readFile(keyFile);
  impl_->limits = limits;
  impl_->handler = std::move(handler);
}

HttpsServer::~HttpsServer() { stop(); }

int HttpsServer::start(const std::string& host, int port) {
  Impl& m = *impl_;
  if (m.daemon) throw std::runtime_error("already started");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* ai = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &ai) != 0 || !ai)
    throw std::runtime_error("not a numeric address: " + host);
  unsigned threads = m.limits.threads ? m.limits.threads : std::max(2u, std::thread::hardware_concurrency());
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_TLS;
  // MHD's own limit is kept above ours, so that it keeps accepting while cut connections close: a newcomer
  // waiting in the listen queue would wait for a time-out instead.
  unsigned mhdLimit = m.limits.connections + m.limits.connections / 4 + 16;
  if (ai->ai_family == AF_INET6) flags |= MHD_USE_IPv6;
  m.daemon = MHD_start_daemon(flags, static_cast<uint16_t>(port), nullptr, nullptr, &Impl::onRequest, &m,
                              MHD_OPTION_HTTPS_MEM_KEY, m.key.c_str(), MHD_OPTION_HTTPS_MEM_CERT, m.cert.c_str(),
                              MHD_OPTION_SOCK_ADDR, ai->ai_addr, MHD_OPTION_THREAD_POOL_SIZE, threads,
                              MHD_OPTION_CONNECTION_TIMEOUT, m.limits.idleSeconds, MHD_OPTION_CONNECTION_LIMIT,
                              mhdLimit, MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, &m,
                              MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, &m, MHD_OPTION_END);
  freeaddrinfo(ai);
  if (!m.daemon) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  const MHD_DaemonInfo* info = MHD_get_daemon_info(m.daemon, MHD_DAEMON_INFO_BIND_PORT);
  int bound = info ? info->port : port;
  m.stopping = false;
  m.watchdog = std::thread([&m] { m.watch(); });
  return bound;
}

void HttpsServer::stop() {
  Impl& m = *impl_;
  if (!m.daemon) return;
  MHD_stop_daemon(m.daemon);
  m.daemon = nullptr;
  {
    std::lock_guard<std::mutex> lock(m.mu);
    m.stopping = true;
  }
  m.cv.notify_all();
  m.watchdog.join();
}

}  // namespace rdserver
