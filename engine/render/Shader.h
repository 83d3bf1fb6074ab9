#pragma once
#include <string>
#include <string_view>

namespace eng {

// Shader property names as small ids: the same name gives the same id for the whole run.
class Shader {
 public:
  static int propertyToID(std::string_view name);
  static std::string propertyName(int id);  // "" for an id never handed out
};

}  // namespace eng
