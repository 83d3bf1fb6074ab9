#pragma once
// riffduel-gameserver in a process of its own for the benches, so that its CPU and memory are its own: on a free
// port, stopped with SIGTERM, after which it prints its totals. RD_GAMESERVER=<path> runs another build of it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#ifdef RD_GAMESERVER_EXE
struct GameServerProcess {
  pid_t pid = -1;
  int port = 0;
  FILE* out = nullptr;
  std::string summary;  // the totals it printed when it stopped

  // `extra` goes on its command line; a `fileLimit` above 0 is its open-file limit, soft and hard.
  explicit GameServerProcess(const std::vector<std::string>& extra = {}, rlim_t fileLimit = 0) {
    const char* exe = std::getenv("RD_GAMESERVER") ? std::getenv("RD_GAMESERVER") : RD_GAMESERVER_EXE;
    std::vector<std::string> args = {exe, "--port", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(pipeFds[1], 1);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      if (fileLimit > 0) {
        rlimit r{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_NOFILE, &r);
      }
      ::execv(exe, argv.data());
      ::_exit(127);
    }
    ::close(pipeFds[1]);
    out = ::fdopen(pipeFds[0], "r");
    char line[512];
    if (out && std::fgets(line, sizeof line, out)) {
      std::string l = line;
      if (l.rfind("game server: ", 0) == 0) port = std::atoi(l.c_str() + l.rfind(':') + 1);
    }
  }
  GameServerProcess(const GameServerProcess&) = delete;
  GameServerProcess& operator=(const GameServerProcess&) = delete;

  // Stops the server and keeps its summary line.
  void stop() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      char line[1024];
      while (out && std::fgets(line, sizeof line, out))
        if (std::string l = line; l.rfind("summary:", 0) == 0) summary = l;
      ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
    if (out) std::fclose(out);
    out = nullptr;
  }
  ~GameServerProcess() { stop(); }

  // A number of the summary, by the words before it ("messages in"); -1 when missing.
  long long total(const std::string& name) const {
    auto at = summary.find(" " + name + " ");
    return at == std::string::npos ? -1 : std::atoll(summary.c_str() + at + name.size() + 2);
  }
  // Resident memory in MiB: "VmRSS" now, "VmHWM" the peak.
  double memoryMiB(const char* key) const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
      if (line.rfind(std::string(key) + ":", 0) == 0)
        return std::atof(line.c_str() + std::string(key).size() + 1) / 1024;
    return -1;
  }
  // CPU seconds it has used, user and system.
  double cpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // After the name: state, then fields 4 to 13, then utime and stime (fields 14 and 15).
    std::vector<std::string> f;
    size_t at = close + 2;
    for (int i = 0; i < 13; ++i) {
      size_t sp = stat.find(' ', at);
      f.push_back(stat.substr(at, sp - at));
      at = sp + 1;
    }
    return static_cast<double>(std::atoll(f[11].c_str()) + std::atoll(f[12].c_str())) /
           static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
};
#endif
