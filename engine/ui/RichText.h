#pragma once
#include <string>
#include <vector>

#include "engine/ui/Text.h"

namespace eng {

// A label whose text carries markup: <b>, <i>, <size=N> and <color=#RRGGBB[AA]> or <color=name>, each closed
// by its </tag>. A tag that is not one of these, or a closing tag with nothing open, is shown as it is.
class RichText : public TextBase {
 public:
  struct Run {
    std::string text;
    bool bold = false;
    bool italic = false;
    int size = 0;  // 0: the label's own size
    Color color;
    bool operator==(const Run&) const = default;
  };
  // The text cut into runs of one style each.
  std::vector<Run> runs() const;
  std::string shownText() const override;

  static std::vector<Run> parse(const std::string& markup, Color base);
};

}  // namespace eng
