#pragma once
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/ui/Text.h"

class uiWidget;

// Small pieces the career screens share.
namespace career {

// The text a difficulty 1 to 4 goes by on the quest screens (any other value reads as the last).
const char* questDifficultyName(int _diff);

// A long list shown a page at a time: only the rows of the page on show are active (a grid lays out its
// active children only); the list's children "btnPrevPage", "btnNextPage" and "txtPage" ("2 / 7") follow.
class ListPages {
 public:
  int RowsPerPage = 8;
  int Page = 0;

  int pageCount(size_t rows) const;
  // Shows page `page`, clamped to the pages there are.
  void show(int page, const std::vector<eng::Object*>& rows, uiWidget& panel, const std::string& list);
};

}  // namespace career
