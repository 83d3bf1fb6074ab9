#pragma once
#include <ostream>
#include <string>

#include "engine/scene/Object.h"

namespace rdtest {

// What a box's sign tells the player: that something succeeded, that they are refused until they do
// something first, or that something failed; None for a picture that is no sign (a coin, a star).
enum class Sign { None, Success, Warning, Error };

void PrintTo(Sign s, std::ostream* os);

// The sign a sprite is ("Sprites/Icons/check" is Success).
Sign signOf(const std::string& sprite);
// The sign the image at `path` under `root` shows; the test fails when a player could not see it there.
Sign shownSign(eng::Object& root, const std::string& path);

}  // namespace rdtest
