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
  appendSongs<Music001_new, Music002, Music003, Music004, Music005>();
}

std::shared_ptr<MusicData> GameSongs::getMusicData(int _id) {
  if (_id < 0 || _id >= static_cast<int>(Songs.size())) return nullptr;
  return Songs[_id];
}
