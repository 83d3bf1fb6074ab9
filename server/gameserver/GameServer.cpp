#include "server/gameserver/GameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>
#include <random>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "server/gameserver/GameWire.h"

namespace rdserver {
namespace {

using Clock = std::chrono::steady_clock;
namespace gw = gamewire;

struct Conn {
  int fd = -1;
  std::string in;
  std::string out;
  size_t outSent = 0;
  bool watchingOut = false;
  uint16_t id = 0;  // 0 until joined
  bool killed = false;
  Clock::time_point killedAt;
  // The player as the world knows it.
  uint16_t x = 0, y = 0, dirx = 30000, diry = 30000;
  std::string name;
};

}  // namespace

struct GameServer::Impl {
  GameServerConfig cfg;
  int listenFd = -1, epollFd = -1, wakeFd = -1;
  int boundPort = 0;
  std::thread thread;
  bool stopping = false;

  mutable std::mutex mu;
  std::unordered_map<int, Conn> conns;
  std::map<uint16_t, int> alive;     // players in the world, by id
  std::map<uint16_t, int> idsInUse;  // every joined connection, the killed ones too
  std::vector<uint16_t> pendingKills, killedIds, droppedIds;
  uint16_t nextId = 1;
  std::mt19937 rng;
  GameServerStats st;
  Clock::time_point started = Clock::now();
  Clock::time_point nextUpdate, nextKill, nextDrop;

  double nowMs() const { return std::chrono::duration<double, std::milli>(Clock::now() - started).count(); }

  void watch(Conn& c, bool out) {
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | (out ? EPOLLOUT : 0u);
    ev.data.fd = c.fd;
    epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
    c.watchingOut = out;
  }

  void closeConn(int fd) {
    auto it = conns.find(fd);
    if (it == conns.end()) return;
    Conn& c = it->second;
    if (c.id) {
      idsInUse.erase(c.id);
      alive.erase(c.id);
    }
    epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    conns.erase(it);
  }

  // False when the connection had to be closed.
  bool flush(Conn& c) {
    while (c.outSent < c.out.size()) {
      ssize_t n = ::send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
      if (n > 0) {
        c.outSent += static_cast<size_t>(n);
        st.bytesOut += static_cast<uint64_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      closeConn(c.fd);
      return false;
    }
    if (c.outSent == c.out.size()) {
      c.out.clear();
      c.outSent = 0;
      if (c.watchingOut) watch(c, false);
      return true;
    }
    if (c.out.size() - c.outSent > cfg.maxQueuedBytes) {
      ++st.slow;
      closeConn(c.fd);
      return false;
    }
    if (c.outSent > (1u << 16)) {
      c.out.erase(0, c.outSent);
      c.outSent = 0;
    }
    if (!c.watchingOut) watch(c, true);
    return true;
  }

  bool queue(Conn& c, const std::string& frame) {
    c.out += frame;
    ++st.messagesOut;
    return flush(c);
  }

  uint16_t freshId() {
    for (int tries = 0; tries < 65535; ++tries) {
      uint16_t id = nextId;
      nextId = static_cast<uint16_t>(nextId == 65535 ? 1 : nextId + 1);
      if (!idsInUse.count(id)) return id;
    }
    return 0;
  }

  bool onSync(Conn& c, gw::Reader& r) {
    uint32_t clientMs = r.u32();
    ++st.syncs;
    double now = nowMs();
    return queue(c, gw::Writer(1).f64(now).f64(now - clientMs).finish());
  }

  // Returns false when the join was refused (and the connection closed).
  bool onJoin(Conn& c, gw::Reader& r) {
    std::string name = r.str();
    r.u8();
    std::string key = r.str();
    if (key != cfg.joinKey) {
      ++st.refused;
      closeConn(c.fd);
      return false;
    }
    if (c.id) return true;  // one join per connection
    uint16_t id = freshId();
    if (!id) {
      closeConn(c.fd);
      return false;
    }
    c.id = id;
    c.name = std::move(name);
    c.x = static_cast<uint16_t>(rng());
    c.y = static_cast<uint16_t>(rng());
    double a = std::uniform_real_distribution<double>(0, 2 * std::numbers::pi)(rng);
    c.dirx = static_cast<uint16_t>(30000 + std::lround(std::cos(a) * 10000));
    c.diry = static_cast<uint16_t>(30000 + std::lround(std::sin(a) * 10000));
    idsInUse[id] = c.fd;
    alive[id] = c.fd;
    ++st.joins;
    // The world as it stands, the new player first; as many others as one frame holds.
    std::vector<const Conn*> world{&c};
    size_t bytes = gw::kServerHeader + 1 + 8 + 2 * 6;
    auto recordBytes = [](const Conn& p) { return 2 + 1 + 2 * 4 + 2 + 4 + 1 + std::min<size_t>(p.name.size(), 255); };
    bytes += recordBytes(c);
    for (const auto& [pid, fd] : alive) {
      if (pid == id || world.size() >= 65535) continue;
      const Conn& p = conns.at(fd);
      if (bytes + recordBytes(p) > gw::kMaxServerFrame) break;
      bytes += recordBytes(p);
      world.push_back(&p);
    }
    gw::Writer w(2);
    w.f64(nowMs()).u16(id).u16(static_cast<uint16_t>(world.size()));
    for (int i = 0; i < 4; ++i) w.u16(0);
    for (const Conn* p : world)
      w.u16(p->id).u8(0).u16(p->x).u16(p->y).u16(p->dirx).u16(p->diry).u16(0).u32(0).str(p->name);
    return queue(c, w.finish());
  }

  void onPosition(Conn& c, gw::Reader& r) {
    r.f64();
    uint16_t x = r.u16(), y = r.u16();
    r.u16();  // the direction; the world keeps the one it gave at the join
    r.u8();
    ++st.positions;
    if (!c.id || c.killed) return;
    c.x = x;
    c.y = y;
  }

  // One frame; false when the connection was closed.
  bool handle(Conn& c, const uint8_t* frame, size_t len) {
    ++st.messagesIn;
    gw::Reader r(frame + 3, len - 3);
    try {
      switch (frame[2]) {
        case 1:
          return onSync(c, r);
        case 2:
          return onJoin(c, r);
        case 3:
          onPosition(c, r);
          return true;
        default:
          return true;  // not a message of this game: ignored
      }
    } catch (const std::out_of_range&) {
      ++st.refused;
      closeConn(c.fd);
      return false;
    }
  }

  void readable(int fd) {
    uint8_t chunk[16384];
    for (;;) {
      auto it = conns.find(fd);
      if (it == conns.end()) return;
      Conn& c = it->second;
      ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        closeConn(fd);
        return;
      }
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      st.bytesIn += static_cast<uint64_t>(n);
      c.in.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(n));
      size_t at = 0;
      while (c.in.size() - at >= gw::kClientHeader) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.in.data()) + at;
        size_t len = static_cast<size_t>(p[0]) | static_cast<size_t>(p[1]) << 8;
        if (len < gw::kClientHeader + 1 || len > gw::kMaxClientFrame) {
          ++st.refused;
          closeConn(fd);
          return;
        }
        if (c.in.size() - at < len) break;
        if (!handle(c, p, len)) return;
        at += len;
      }
      c.in.erase(0, at);
    }
  }

  void accept() {
    for (;;) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      if (conns.size() >= cfg.maxConnections) {
        ::close(fd);
        continue;
      }
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Conn& c = conns[fd];
      c.fd = fd;
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP;
      ev.data.fd = fd;
      epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
      ++st.accepted;
    }
  }

  uint16_t pick(uint16_t id) {
    if (alive.empty()) return 0;
    if (id) return alive.count(id) ? id : 0;
    auto it = alive.begin();
    std::advance(it, static_cast<long>(std::uniform_int_distribution<size_t>(0, alive.size() - 1)(rng)));
    return it->first;
  }

  uint16_t killLocked(uint16_t want) {
    uint16_t id = pick(want);
    if (!id) return 0;
    Conn& c = conns.at(alive.at(id));
    alive.erase(id);
    c.killed = true;
    c.killedAt = Clock::now();
    pendingKills.push_back(id);
    killedIds.push_back(id);
    ++st.kills;
    return id;
  }

  uint16_t dropLocked(uint16_t want) {
    uint16_t id = pick(want);
    if (!id) return 0;
    closeConn(alive.at(id));
    droppedIds.push_back(id);
    ++st.drops;
    return id;
  }

  // The world update: no entity records, the kills since the last one.
  void broadcast() {
    constexpr size_t kFixed = gw::kServerHeader + 1 + 8 + 2 * 11;
    size_t k = std::min({pendingKills.size(), size_t{65535}, (gw::kMaxServerFrame - kFixed) / 4});
    gw::Writer w(3);
    w.f64(nowMs()).u16(0).u16(0).u16(static_cast<uint16_t>(k));
    for (int i = 0; i < 8; ++i) w.u16(0);
    for (size_t i = 0; i < k; ++i) w.u16(pendingKills[i]).u16(0);
    pendingKills.erase(pendingKills.begin(), pendingKills.begin() + static_cast<long>(k));
    std::string frame = w.finish();
    std::vector<int> joined;
    for (const auto& [id, fd] : idsInUse) joined.push_back(fd);
    for (int fd : joined) {
      auto it = conns.find(fd);
      if (it != conns.end()) queue(it->second, frame);
    }
  }

  static Clock::time_point after(Clock::time_point from, double seconds) {
    return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }

  void timers() {
    auto now = Clock::now();
    if (cfg.updateHz > 0 && now >= nextUpdate) {
      broadcast();
      nextUpdate = after(nextUpdate, 1 / cfg.updateHz);
      if (nextUpdate < now) nextUpdate = after(now, 1 / cfg.updateHz);
    }
    bool deaths = cfg.deathsFor <= 0 || now - started < std::chrono::duration<double>(cfg.deathsFor);
    if (deaths && cfg.killEvery > 0 && now >= nextKill) {
      killLocked(0);
      nextKill = after(now, cfg.killEvery);
    }
    if (deaths && cfg.dropEvery > 0 && now >= nextDrop) {
      dropLocked(0);
      nextDrop = after(now, cfg.dropEvery);
    }
    std::vector<int> overdue;
    for (const auto& [fd, c] : conns)
      if (c.killed && now - c.killedAt > std::chrono::duration<double>(cfg.killGrace)) overdue.push_back(fd);
    for (int fd : overdue) closeConn(fd);
  }

  void loop() {
    epoll_event events[256];
    for (;;) {
      int n = epoll_wait(epollFd, events, 256, 5);
      std::lock_guard<std::mutex> lock(mu);
      if (stopping) return;
      for (int i = 0; i < n; ++i) {
        int fd = events[i].data.fd;
        uint32_t ev = events[i].events;
        if (fd == listenFd) {
          accept();
        } else if (fd == wakeFd) {
          uint64_t v;
          [[maybe_unused]] auto r = ::read(wakeFd, &v, sizeof v);
        } else {
          if (ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) readable(fd);
          auto it = conns.find(fd);
          if (it != conns.end() && (ev & EPOLLOUT)) flush(it->second);
        }
      }
      timers();
    }
  }
};

GameServer::GameServer(GameServerConfig cfg) : m_(std::make_unique<Impl>()) {
  m_->cfg = std::move(cfg);
  m_->rng.seed(m_->cfg.seed);
}

GameServer::~GameServer() { stop(); }

void GameServer::start() {
  Impl& m = *m_;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (getaddrinfo(m.cfg.host.c_str(), std::to_string(m.cfg.port).c_str(), &hints, &list) != 0 || !list)
    throw std::runtime_error("cannot resolve " + m.cfg.host);
  m.listenFd = ::socket(list->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(m.listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  bool ok =
      m.listenFd >= 0 && ::bind(m.listenFd, list->ai_addr, list->ai_addrlen) == 0 && ::listen(m.listenFd, 4096) == 0;
  freeaddrinfo(list);
  if (!ok) {
    std::string why = std::strerror(errno);
    if (m.listenFd >= 0) ::close(m.listenFd);
    m.listenFd = -1;
    throw std::runtime_error("cannot listen on " + m.cfg.host + ":" + std::to_string(m.cfg.port) + ": " + why);
  }
  sockaddr_storage a{};
  socklen_t alen = sizeof a;
  getsockname(m.listenFd, reinterpret_cast<sockaddr*>(&a), &alen);
  m.boundPort = ntohs(a.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&a)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&a)->sin_port);
  m.epollFd = epoll_create1(EPOLL_CLOEXEC);
  m.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  for (int fd : {m.listenFd, m.wakeFd}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(m.epollFd, EPOLL_CTL_ADD, fd, &ev);
  }
  m.started = Clock::now();
  m.nextUpdate = Impl::after(m.started, m.cfg.updateHz > 0 ? 1 / m.cfg.updateHz : 0);
  m.nextKill = Impl::after(m.started, m.cfg.killEvery);
  m.nextDrop = Impl::after(m.started, m.cfg.dropEvery);
  m.thread = std::thread([&m] { m.loop(); });
}

void GameServer::stop() {
  Impl& m = *m_;
  if (!m.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m.mu);
    m.stopping = true;
  }
  uint64_t one = 1;
  [[maybe_unused]] auto r = ::write(m.wakeFd, &one, sizeof one);
  m.thread.join();
  std::vector<int> fds;
  for (const auto& [fd, c] : m.conns) fds.push_back(fd);
  for (int fd : fds) m.closeConn(fd);
  for (int* fd : {&m.listenFd, &m.wakeFd, &m.epollFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

int GameServer::port() const { return m_->boundPort; }

GameServerStats GameServer::stats() const {
  std::lock_guard<std::mutex> lock(m_->mu);
  GameServerStats s = m_->st;
  s.open = m_->conns.size();
  s.players = m_->alive.size();
  return s;
}

uint16_t GameServer::kill(uint16_t id) {
  std::lock_guard<std::mutex> lock(m_->mu);
  return m_->killLocked(id);
}

uint16_t GameServer::drop(uint16_t id) {
  std::lock_guard<std::mutex> lock(m_->mu);
  return m_->dropLocked(id);
}

std::vector<uint16_t> GameServer::players() const {
  std::lock_guard<std::mutex> lock(m_->mu);
  std::vector<uint16_t> ids;
  for (const auto& [id, fd] : m_->alive) ids.push_back(id);
  return ids;
}

std::vector<uint16_t> GameServer::killed() const {
  std::lock_guard<std::mutex> lock(m_->mu);
  return m_->killedIds;
}

std::vector<uint16_t> GameServer::dropped() const {
  std::lock_guard<std::mutex> lock(m_->mu);
  return m_->droppedIds;
}

}  // namespace rdserver
