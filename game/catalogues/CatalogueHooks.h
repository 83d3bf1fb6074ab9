#pragma once
#include <functional>

class PlayerFacts;

// The tables whose rows the player changes (a contract signed, a play spent).
enum class CatalogueTable { Equipment, BandMembers };

// How the catalogues reach what is built above them: they know nothing of the profile's storage. The facade
// installs these when it starts; without it (a tool, a test of the rows alone) there is no player and a
// change stays in memory.
struct CatalogueHooks {
  // A row's player side changed: the facade saves that table.
  static inline std::function<void(CatalogueTable)> Changed;
  // The player's profile, or none.
  static inline std::function<PlayerFacts*()> Player;

  static void tell(CatalogueTable table) {
    if (Changed) Changed(table);
  }
  static PlayerFacts* player() { return Player ? Player() : nullptr; }
};
