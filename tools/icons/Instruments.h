#pragma once
// The instruments of the catalogue, painted: a guitar or a bass in the body shape of its rank, a drum kit
// that grows with its rank, each in its own finish with a picture on its body or its bass drum's head.
#include "tools/icons/Picture.h"

namespace gear {

enum class Finish { Plain, Burst, Stripes, Sparkle };

struct Look {
  eng::Color body;    // the body, or the drums' shells
  eng::Color trim;    // pickguard and stripes, or the hoops
  char32_t ornament;  // a colour picture on the body, or on the bass drum's head; 0 for none
  Finish finish;
};

// The look of instrument `id` of `type` (1 guitar, 2 bass, 3 drums); a plain one for ids out of the table.
const Look& lookOf(int type, int id);

// Paints an instrument of `type` and `rank` (1..4) centred on (cx, cy), about `size` pixels across. False
// when its picture is missing from the emoji font.
bool paintInstrument(canvas::Picture& p, int type, int rank, const Look& look, float cx, float cy, float size);

}  // namespace gear
