#pragma once
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/sys/Vec.h"

namespace eng {

class Template;

// A list laid out as a grid: the active children take the cells in sibling order, that is in the order they
// were added, left to right and top to bottom from the top-left corner of the object's rectangle.
class GridList : public Component {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing;
  Vec2 padding;     // left and top
  int columns = 1;  // cells per row

  // Adds an item at the end of the list (under this object as its last child).
  void add(Object& item);
  Ref<Object> add(const Template& t);
  // The active items in list order.
  std::vector<Object*> items() const;
  // Destroys every item.
  void clear();
};

}  // namespace eng
