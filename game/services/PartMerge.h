#pragma once
#include <optional>

#include "services/MirroredParts.h"

// What a part the device marked unsent becomes once the account's texts of it are read: the device's change
// since `base` (the account's texts as the device last knew them) put together with what the account took
// from elsewhere meanwhile. Text by text: an account unchanged since the base, or already holding the device's
// text, gives the device's; a device text unchanged since the base gives the account's; where both changed,
// the part's rule puts the two changes together (the device's text where a rule cannot read one of the three).
// Without a base (a mark made before bases were kept) the device's texts stand.
PartTexts mergePart(Mirrored part, const std::optional<PartTexts>& base, const PartTexts& account,
                    const PartTexts& device);
