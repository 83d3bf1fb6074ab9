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

// What one client may take of a turn of the loop, so that a flood from one delays the others by little.
constexpr size_t kReadPerTurn = 16384;
constexpr int kAcceptsPerTurn = 64;
// A client whose replies pile up is not read until it takes them: its flood then waits in its own socket.
constexpr size_t kReadOnlyBelow = 64u << 10;
// Buffers emptied keep no more than this.
constexpr size_t kKeptCapacity = 4096;
// How often the time limits are looked at.
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// With no descriptor left to accept on, how long the loop leaves the listening socket alone.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

struct Conn {
  int fd = -1;
  uint64_t seq = 0;  // accept order
  Clock::time_point acceptedAt, lastIn;
  Clock::time_point waitingSince;  // the output has waited since then with none of it taken
  std::string in;
  std::string out;
  size_t outSent = 0;
  uint32_t events = 0;  // what epoll watches
  uint16_t id = 0;      // 0 until joined
  bool killed = false;
  Clock::time_point killedAt;
  // The player as the world knows it.
  uint16_t x = 0, y = 0, dirx = 30000, diry = 30000;
  std::string name;

  size_t unsent() const { return out.size() - outSent; }
  bool reading() const { return events & EPOLLIN; }
};

Clock::duration seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

void release(std::string& s) {
  if (s.empty() && s.capacity() > kKeptCapacity) std::string().swap(s);
}

}  // namespace

struct GameServer::Impl {
  GameServerConfig cfg;
  int listenFd = -1, epollFd = -1, wakeFd = -1;
  int spareFd = -1;  // given up for a moment to accept and close a connection when descriptors run out
  int boundPort = 0;
  std::thread thread;
  bool stopping = false;

  mutable std::mutex mu;
  std::unordered_map<int, Conn> conns;
  std::map<uint64_t, int> unjoined;  // connections not yet joined, oldest first
  uint64_t nextSeq = 1;
  std::map<uint16_t, int> alive;     // players in the world, by id
  std::map<uint16_t, int> idsInUse;  // every joined connection, the killed ones too
  std::vector<uint16_t> pendingKills, killedIds, droppedIds;
  uint16_t nextId = 1;
  std::mt19937 rng;
  GameServerStats st;
  Clock::time_point started = Clock::now();
  Clock::time_point nextUpdate, nextKill, nextDrop, nextSweep;
  Clock::time_point acceptPausedUntil;  // while in the future, the listening socket is not watched

  double nowMs() const { return std::chrono::duration<double, std::milli>(Clock::now() - started).count(); }

  // Input while the client takes its output; output while some waits.
  void watch(Conn& c) {
    uint32_t want = (c.unsent() < kReadOnlyBelow ? EPOLLIN | EPOLLRDHUP : 0u) | (c.unsent() ? EPOLLOUT : 0u);
    if (want == c.events) return;
    epoll_event ev{};
    ev.events = want;
    ev.data.fd = c.fd;
    epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
    c.events = want;
  }

  void closeConn(int fd) {
    auto it = conns.find(fd);
    if (it == conns.end()) return;
    Conn& c = it->second;
    if (c.id) {
      idsInUse.erase(c.id);
      alive.erase(c.id);
    } else {
      unjoined.erase(c.seq);
    }
    st.queued -= c.unsent();
    epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    conns.erase(it);
  }

  // Sends what waits; false when the connection had to be closed.
  bool flush(Conn& c) {
    size_t before = c.unsent();
    while (c.outSent < c.out.size()) {
      ssize_t n = ::send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
      if (n > 0) {
        c.outSent += static_cast<size_t>(n);
        st.bytesOut += static_cast<uint64_t>(n);
        st.queued -= static_cast<uint64_t>(n);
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
      release(c.out);
    } else {
      if (c.unsent() > cfg.maxQueuedBytes) {
        ++st.slow;
        closeConn(c.fd);
        return false;
      }
      if (c.unsent() < before) c.waitingSince = Clock::now();
      if (c.outSent > (1u << 16)) {
        c.out.erase(0, c.outSent);
        c.outSent = 0;
      }
    }
    watch(c);
    return true;
  }

  // Queues a frame; the caller flushes.
  void queue(Conn& c, const std::string& frame) {
    if (!c.unsent()) c.waitingSince = Clock::now();
    c.out += frame;
    st.queued += frame.size();
    ++st.messagesOut;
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
    queue(c, gw::Writer(1).f64(now).f64(now - clientMs).finish());
    return true;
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
    unjoined.erase(c.seq);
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
    queue(c, w.finish());
    return true;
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

  // One read at most, the frames it completes, and their replies sent.
  void readable(Conn& c) {
    uint8_t chunk[kReadPerTurn];
    ssize_t n;
    do n = ::recv(c.fd, chunk, sizeof chunk, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      closeConn(c.fd);
      return;
    }
    c.lastIn = Clock::now();
    st.bytesIn += static_cast<uint64_t>(n);
    c.in.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(n));
    size_t at = 0;
    while (c.in.size() - at >= gw::kClientHeader) {
      const auto* p = reinterpret_cast<const uint8_t*>(c.in.data()) + at;
      size_t len = static_cast<size_t>(p[0]) | static_cast<size_t>(p[1]) << 8;
      if (len < gw::kClientHeader + 1 || len > gw::kMaxClientFrame) {
        ++st.refused;
        closeConn(c.fd);
        return;
      }
      if (c.in.size() - at < len) break;
      if (!handle(c, p, len)) return;
      at += len;
    }
    c.in.erase(0, at);
    release(c.in);
    flush(c);
  }

  // Closes the connection that has waited longest for its join, to let a new one in.
  bool evictOne() {
    if (unjoined.empty()) return false;
    closeConn(unjoined.begin()->second);
    ++st.evicted;
    return true;
  }

  void pauseAccepting(Clock::time_point now) {
    epoll_event ev{};
    ev.data.fd = listenFd;
    epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &ev);
    acceptPausedUntil = now + kAcceptPause;
  }

  // No descriptor for a waiting connection and none to free: the spare one makes room to accept it and close
  // it, so the client hears at once and the loop does not wake for it again. Without a spare, accepting
  // pauses a moment instead. False when nothing more is to be done this turn.
  bool turnAway() {
    if (spareFd < 0) {
      pauseAccepting(Clock::now());
      return false;
    }
    ::close(spareFd);
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      ++st.turnedAway;
    }
    spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return fd >= 0;
  }

  void accept() {
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
      int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        bool noRoom = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
        if (noRoom && (evictOne() || turnAway())) continue;
        return;
      }
      if (conns.size() >= cfg.maxConnections && !evictOne()) {
        ::close(fd);
        ++st.turnedAway;
        continue;
      }
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Conn& c = conns[fd];
      c.fd = fd;
      c.seq = nextSeq++;
      c.acceptedAt = c.lastIn = Clock::now();
      c.events = EPOLLIN | EPOLLRDHUP;
      unjoined[c.seq] = fd;
      epoll_event ev{};
      ev.events = c.events;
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
      if (it == conns.end()) continue;
      queue(it->second, frame);
      flush(it->second);
    }
  }

  static Clock::time_point after(Clock::time_point from, double s) { return from + seconds(s); }

  // The time limits: a join not made in time, a player silent too long, a killed player still connected after
  // its grace, output that its client has not taken for too long.
  void sweep(Clock::time_point now) {
    while (!unjoined.empty()) {
      int fd = unjoined.begin()->second;
      if (now - conns.at(fd).acceptedAt < seconds(cfg.joinWithin)) break;
      closeConn(fd);
      ++st.timedOut;
    }
    std::vector<int> silent, overdue, stalled;
    for (const auto& [fd, c] : conns) {
      if (c.killed && now - c.killedAt > seconds(cfg.killGrace))
        overdue.push_back(fd);
      else if (c.unsent() && now - c.waitingSince > seconds(cfg.stallAfter))
        stalled.push_back(fd);
      else if (c.id && now - c.lastIn > seconds(cfg.idleAfter))
        silent.push_back(fd);
    }
    for (int fd : overdue) closeConn(fd);
    for (int fd : stalled) closeConn(fd);
    for (int fd : silent) closeConn(fd);
    st.slow += stalled.size();
    st.timedOut += silent.size();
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
    if (now >= nextSweep) {
      sweep(now);
      nextSweep = now + kSweepEvery;
    }
    if (acceptPausedUntil != Clock::time_point{} && now >= acceptPausedUntil) {
      acceptPausedUntil = {};
      if (spareFd < 0) spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.fd = listenFd;
      epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &ev);
    }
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
          // Output first: a client that took its backlog is read again in the same turn.
          auto it = conns.find(fd);
          if (it != conns.end() && (ev & EPOLLOUT) && !flush(it->second)) continue;
          it = conns.find(fd);
          if (it == conns.end()) continue;
          if (it->second.reading() && (ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)))
            readable(it->second);
          else if (ev & (EPOLLHUP | EPOLLERR))
            closeConn(fd);  // gone, with replies it will never take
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
  m.spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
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
  m.nextSweep = m.started + kSweepEvery;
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
  for (int* fd : {&m.listenFd, &m.wakeFd, &m.epollFd, &m.spareFd}) {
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

void GameServer::update() {
  std::lock_guard<std::mutex> lock(m_->mu);
  m_->broadcast();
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
