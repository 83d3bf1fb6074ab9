/*
 * Keeps a few process-wide settings in file-local globals and hands web addresses to the desktop.
 * openURL filters the address through isOpenableURL, then gives an argument list to the installed
 * launcher, or to spawnProgram when none is set. quit only records a flag, so stopping is left to
 * whoever polls quitRequested. None of these globals has a lock.
 */
#include "engine/sys/Application.h"

#include <spawn.h>
#include <unistd.h>

#include <sys/wait.h>
#include <cerrno>

#include "engine/sys/Log.h"

extern char** environ;

namespace eng {
namespace {
bool gPreview = false;
bool gQuit = false;
int gW = 1136, gH = 639;

// Started through an intermediate child that exits at once, so the opener is never left a zombie and the
// game waits only for that short-lived child. Everything the children need is prepared before the fork.
bool spawnProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow from argv, which stays alive until the wait below has ended.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t mid = fork();
  if (mid < 0) return false;
  if (mid == 0) {
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    // _exit skips the exit handlers and unflushed stdio buffers copied from the game, which would
    // otherwise run or be written twice. The code reports whether the program started, not how it
    // ended.
    _exit(rc == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(mid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Application::Launcher& launcher() {
  static Application::Launcher l;
  return l;
}
}  // namespace

bool Application::isOpenableURL(const std::string& url) {
  static const std::string kScheme = "https:";
  if (url.size() <= kScheme.size() || url.compare(0, kScheme.size(), kScheme) != 0) return false;
  // Unsigned, so the bytes of UTF-8 text count as above 0x7f and pass instead of comparing as
  // negative.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool Application::openURL(const std::string& url) {
  if (!isOpenableURL(url)) {
    Log::write("openURL refused");
    return false;
  }
  std::vector<std::string> argv{"xdg-open", url};
  return launcher() ? launcher()(argv) : spawnProgram(argv);
}

void Application::setLauncher(Launcher l) { launcher() = std::move(l); }

bool Application::isDesktopPreview() { return gPreview; }
void Application::setDesktopPreview(bool on) { gPreview = on; }
std::string Application::identifier() { return "com.riffduel.game"; }
std::string Application::version() { return "1.22"; }
void Application::quit() { gQuit = true; }
bool Application::quitRequested() { return gQuit; }

int Screen::width() { return gW; }
int Screen::height() { return gH; }
void Screen::setSize(int w, int h) {
  // Sizes below 1 become 1, so width and height are never zero or negative.
  gW = w > 0 ? w : 1;
  gH = h > 0 ? h : 1;
}

}  // namespace eng
