#include "catalogues/GameSongs.h"

#include "charts/Charts.h"

namespace {
template <class... Song>
void appendSongs() {
  (GameSongs::Songs.push_back(std::make_shared<Song>()), ...);
}
}  // namespace

void GameSongs::init() {
  Songs.clear();
  appendSongs<Music001_new, Music002, Music003, Music004, Music005, Music006, Music007, Music008, Music009, Music010,
              Music011, Music012, Music013, Music014, Music015, Music016, Music017, Music018, Music019, Music020,
              Music021, Music022, Music023, Music024, Music025, Music026, Music027, Music028, Music029, Music030,
              Music031, Music032, Music033, Music034, Music035, Music036, Music037, Music038, Music039, Music040,
              Music041, Music042, Music043, Music044, Music045, Music046, Music047, Music048, Music049, Music050>();
}

std::shared_ptr<MusicData> GameSongs::getMusicData(int _id) {
  if (_id < 0 || _id >= static_cast<int>(Songs.size())) return nullptr;
  return Songs[_id];
}
