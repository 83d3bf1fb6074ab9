#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// The pixels of a PNG file as ARGB words, row by row from the top; false when it cannot be read.
bool readPng(const std::string& path, int& width, int& height, std::vector<uint32_t>& argb);
// ARGB words, row by row from the top, written as a PNG file; false when it cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);

}  // namespace eng
