#include "gameplay/ParseSmFile.h"

#include <cctype>
#include <fstream>

#include "engine/scene/Registry.h"
#include "engine/sys/Log.h"
#include "engine/sys/Numbers.h"
#include "engine/sys/Paths.h"

namespace {

const char* callFor(char c) {
  switch (c) {
    case '1':
      return "addNote(";
    case '2':
      return "beginHold(";
    case '3':
      return "endHold(";
    default:
      return nullptr;
  }
}

// Reads the text of a resource-store file by its path below the assets folder; only plain relative paths.
void readTextAsset(const eng::Json& j, TextAsset& out) {
  out.name = j.get<std::string>();
  out.text.clear();
  if (out.name.empty() || out.name[0] == '/' || out.name.find("..") != std::string::npos) {
    eng::Log::write("ParseSmFile: refused text asset path \"" + out.name + "\"");
    return;
  }
  std::ifstream f(eng::Paths::assetsDir() + "/" + out.name, std::ios::binary);
  if (!f) {
    eng::Log::write("ParseSmFile: no text asset \"" + out.name + "\"");
    return;
  }
  out.text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

eng::Class<ParseSmFile> reg("ParseSmFile", [](auto& c) {
  c.custom("fileToParse", [](eng::Component& comp, const eng::Json& j, eng::Instantiation&) {
    readTextAsset(j, dynamic_cast<ParseSmFile&>(comp).fileToParse);
  });
  c.field("BPM", &ParseSmFile::BPM);
  c.field("songOffset", &ParseSmFile::songOffset);
});

}  // namespace

std::string ParseSmFile::convert(std::string_view text) {
  // Line feeds become piece separators, carriage returns vanish.
  std::string flat(text.size(), '\0');
  char* o = flat.data();
  for (char c : text) {
    *o = c == '\n' ? '.' : c;
    o += c != '\r';
  }
  flat.resize(static_cast<size_t>(o - flat.data()));

  std::string out;
  float a = 0;
  // The pieces of the measure so far, each ended by a "."; what follows the last "." is never read.
  std::vector<std::string_view> pieces;
  std::string tail;  // ", <beat>f);\n" of the current row
  auto endMeasure = [&] {
    int d = static_cast<int>(pieces.size());
    eng::Log::write("ncount = " + std::to_string(d));
    for (int j = 0; j < d; ++j) {
      std::string_view row = pieces[static_cast<size_t>(j)];
      if (row.size() != 4) continue;
      tail.clear();
      for (int lane = 1; lane <= 4; ++lane) {
        const char* call = callFor(row[static_cast<size_t>(lane - 1)]);
        if (!call) continue;
        if (tail.empty()) {
          // Seven significant digits, a decimal point only when needed, never an exponent.
          tail = ", ";
          tail += eng::num::formatPlain(static_cast<float>(j * 4) / static_cast<float>(d) + a, 7);
          tail += "f);\n";
        }
        out += '\t';
        out += call;
        out += static_cast<char>('0' + lane);
        out += tail;
      }
    }
    a += 4;
    pieces.clear();
  };
  std::string_view all(flat);
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '.') {
      pieces.push_back(all.substr(start, i - start));
      start = i + 1;
    } else if (all[i] == ',') {
      endMeasure();
      start = i + 1;
    }
  }
  endMeasure();
  return out;
}

bool ParseSmFile::convertToFile(std::string_view text) {
  std::string lines = convert(text);
  std::ofstream f("output.txt", std::ios::binary | std::ios::trunc);
  if (!f) {
    eng::Log::write("ParseSmFile: cannot write output.txt");
    return false;
  }
  f << lines;
  // What is still buffered goes out on close: a full disk shows only there.
  f.close();
  if (f.fail()) {
    eng::Log::write("ParseSmFile: cannot write output.txt");
    return false;
  }
  return true;
}

void ParseSmFile::Start() { convertToFile(fileToParse.text); }

std::vector<std::string> ParseSmFile::danceSingleBlocks(std::string_view sm) {
  std::vector<std::string> blocks;
  size_t pos = 0;
  while ((pos = sm.find("#NOTES:", pos)) != std::string_view::npos) {
    pos += 7;
    // Five header fields end with ":" (type, author, difficulty, meter, radar values); the rows follow.
    size_t fieldStart = pos;
    std::string_view type;
    bool ok = true;
    for (int f = 0; f < 5; ++f) {
      size_t colon = sm.find(':', pos);
      size_t semi = sm.find(';', pos);
      if (colon == std::string_view::npos || (semi != std::string_view::npos && semi < colon)) {
        ok = false;
        break;
      }
      if (f == 0) type = sm.substr(fieldStart, colon - fieldStart);
      pos = colon + 1;
    }
    if (!ok) continue;
    size_t end = sm.find(';', pos);
    if (end == std::string_view::npos) end = sm.size() - 1;
    auto trim = [](std::string_view s) {
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
      return s;
    };
    if (trim(type) == "dance-single") {
      size_t first = pos;
      while (first < end && std::isspace(static_cast<unsigned char>(sm[first]))) ++first;
      blocks.emplace_back(sm.substr(first, end + 1 - first));
    }
    pos = end + 1;
  }
  return blocks;
}
