// sm2chart [--single N] [--out DIR] FILE...
// Converts the note rows of each step-chart FILE into chart calls, one a line. A single FILE without --out
// writes ./output.txt; with --out DIR each FILE writes DIR/<its name without the extension>.txt. Each failure
// is one line on stderr naming the file and the reason; the other files are still converted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sys/Numbers.h"
#include "gameplay/ParseSmFile.h"

namespace {

constexpr const char* kUsage =
    "usage: sm2chart [--single N] [--out DIR] FILE...\n"
    "Converts the note rows of each step-chart FILE into chart calls, one a line.\n"
    "  --single N  convert only the N-th (from 1) dance-single chart of each file, not its whole text\n"
    "  --out DIR   write the lines of each FILE to DIR/NAME.txt, NAME being FILE's name without its\n"
    "              extension; without it, the lines of the one FILE go to ./output.txt\n"
    "Exit status: 0 all written, 1 a file could not be read or written, 2 a wrong command line.\n";

// No step chart comes near this; it keeps /dev/zero and the like from filling the memory.
constexpr size_t kMaxBytes = size_t{64} << 20;

int misuse(const std::string& message) {
  std::fprintf(stderr, "sm2chart: %s; see sm2chart --help\n", message.c_str());
  return 2;
}

void fail(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "sm2chart: %s: %s\n", path.c_str(), reason.c_str());
}

std::string tooLarge() { return std::string(std::strerror(EFBIG)) + " (over 64 MB)"; }

// The whole file into `text`, or false with the reason.
bool readChart(const std::string& path, std::string& text, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    why = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    ok = false;
    why = std::strerror(EISDIR);
  } else if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > kMaxBytes) {
    ok = false;
    why = tooLarge();
  }
  text.clear();
  // Devices and pipes tell no size: read up to one chunk past the limit. A file is read into room for all of
  // it and the read that finds its end, so that it is never copied to a larger buffer.
  size_t chunk = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : size_t{1} << 16;
  if (ok && S_ISREG(st.st_mode)) text.reserve(chunk + (size_t{1} << 16));
  while (ok) {
    size_t have = text.size();
    text.resize(have + chunk);
    ssize_t n = ::read(fd, text.data() + have, chunk);
    if (n < 0 && errno == EINTR) {
      text.resize(have);
      continue;
    }
    if (n < 0) {
      ok = false;
      why = std::strerror(errno);
      break;
    }
    text.resize(have + static_cast<size_t>(n));
    if (n == 0) break;
    if (text.size() > kMaxBytes) {
      ok = false;
      why = tooLarge();
    }
    chunk = size_t{1} << 16;
  }
  ::close(fd);
  return ok;
}

// Replaces the file with the converted lines of `text`, written piece by piece as they are made; a failed
// write or close (a full disk) comes back as false with the reason.
bool writeLines(const std::string& path, std::string_view text, std::string& why) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  bool ok = ParseSmFile::convertTo(
      text,
      [&](std::string_view bytes) {
        for (size_t done = 0; done < bytes.size();) {
          ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) {
            why = std::strerror(errno);
            return false;
          }
          done += static_cast<size_t>(n);
        }
        return true;
      },
      /*logCounts=*/false);  // the piece counts are for the authoring scene; here only failures are worth a line
  if (::close(fd) != 0 && ok) {
    ok = false;
    why = std::strerror(errno);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int single = 0;  // 0: the whole text
  std::string outDir;
  bool haveOut = false;
  std::vector<std::string> files;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (options && (a == "--single" || a == "--out")) {
      if (i + 1 >= argc) return misuse(a + " needs a value");
      std::string v = argv[++i];
      if (a == "--out") {
        outDir = v;
        haveOut = true;
        continue;
      }
      auto n = eng::num::parseInt(v);
      if (!n || *n < 1) return misuse("--single " + v + ": not a chart number (1 or more)");
      single = *n;
    } else if (options && a.size() > 1 && a[0] == '-') {
      return misuse("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) return misuse("no FILE");
  if (files.size() > 1 && !haveOut) return misuse("several files need --out DIR");

  // Where each file's lines go; two files may not share one output.
  std::vector<std::string> outputs;
  std::map<std::string, std::string> writer;
  for (const auto& f : files) {
    if (!haveOut) {
      outputs.push_back("output.txt");
      continue;
    }
    std::string out = (std::filesystem::path(outDir) / std::filesystem::path(f).stem()).string() + ".txt";
    auto [it, fresh] = writer.emplace(out, f);
    if (!fresh) return misuse(it->second + " and " + f + " would both write " + out);
    outputs.push_back(out);
  }
  if (haveOut) {
    struct stat st {};
    int err = ::stat(outDir.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (err != 0) {
      fail(outDir, std::strerror(err));
      return 1;
    }
  }

  int status = 0;
  std::string text, why;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!readChart(files[i], text, why)) {
      fail(files[i], why);
      status = 1;
      continue;
    }
    std::string_view rows = text;
    if (single > 0) {
      auto blocks = ParseSmFile::danceSingleBlockViews(text);
      if (static_cast<size_t>(single) > blocks.size()) {
        fail(files[i],
             "no dance-single chart " + std::to_string(single) + " (it has " + std::to_string(blocks.size()) + ")");
        status = 1;
        continue;
      }
      rows = blocks[static_cast<size_t>(single - 1)];
    }
    if (!writeLines(outputs[i], rows, why)) {
      fail(outputs[i], why);
      status = 1;
    }
  }
  return status;
}
