#pragma once
#include <string>

#include "engine/scene/Component.h"
#include "engine/sys/Vec.h"

namespace eng {

// Anything that shows a text: plain labels, rich-text labels and input fields.
class TextBase : public Component {
 public:
  std::string text;
  int fontSize = 24;
  // The smallest size the label shrinks to when its text does not fit its rectangle at fontSize (0: it
  // keeps its size).
  int minFontSize = 0;
  Color color{1, 1, 1, 1};
  int alignment = 4;  // 0..8, rows top to bottom, columns left to right; 4 is centred
  bool raycastTarget = true;
  // The face: "" the body face, "bold" its bold cut, "display" the display face of titles.
  std::string font;
  // A soft dark shadow under the letters, for text over pictures.
  bool shadow = false;
  // A word that pops up over the action and shrinks or grows away (a grade, a streak): never a label at
  // rest, whatever its size in the frame it is seen in.
  bool fleeting = false;

  // The characters as they are drawn (a rich-text label drops its markup).
  virtual std::string shownText() const { return text; }
};

// A plain label: the text is shown as it is, never parsed for markup.
class Text : public TextBase {};

}  // namespace eng
