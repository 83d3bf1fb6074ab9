#pragma once
#include <optional>
#include <string>

namespace eng {

// The whole file as bytes; empty when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
// Writes beside the target and renames over it, so a reader (or a crash) never sees half a file. Makes the
// folder when needed; false when anything fails.
bool writeFileAtomic(const std::string& path, const std::string& bytes);

}  // namespace eng
