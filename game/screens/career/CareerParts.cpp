/*
 * Names the quest difficulties and pages the career lists. ListPages remembers only the page and
 * its size; the caller hands in the rows at each call, so a list that has become shorter pulls the
 * page back into range.
 */
#include "screens/career/CareerParts.h"

#include <algorithm>

#include "engine/sys/Numbers.h"
#include "ui/Widgets.h"
#include "ui/uiWidget.h"

namespace career {

const char* questDifficultyName(int _diff) {
  switch (_diff) {
    case 1:
      return "Rookie";
    case 2:
      return "Pro";
    case 3:
      return "Rockstar";
    default:
      return "Legend";
  }
}

int ListPages::pageCount(size_t rows) const {
  if (RowsPerPage <= 0 || rows == 0) return 1;
  // Rounds up: 17 rows at 8 a page give 24 / 8 = 3 pages.
  return static_cast<int>((rows + static_cast<size_t>(RowsPerPage) - 1) / static_cast<size_t>(RowsPerPage));
}

void ListPages::show(int page, const std::vector<eng::Object*>& rows, uiWidget& panel, const std::string& list) {
  int pages = pageCount(rows.size());
  Page = std::clamp(page, 0, pages - 1);
  // With 8 rows a page, row 9 belongs to page 1. A null row is skipped but keeps its place in the
  // count.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i]) rows[i]->setActive(RowsPerPage <= 0 || static_cast<int>(i) / RowsPerPage == Page);
  if (auto prev = panel.getObj(list + "/btnPrevPage")) prev->setActive(Page > 0);
  if (auto next = panel.getObj(list + "/btnNextPage")) next->setActive(Page + 1 < pages);
  gui::setText(panel.getText(list + "/txtPage"),
               pages > 1 ? eng::num::formatInt(Page + 1) + " / " + eng::num::formatInt(pages) : std::string());
}

}  // namespace career
