/*
 * Decides whether the player meets a song's needs, works out its reward at a difficulty and
 * fetches its audio for a preview. The needs and rewards are computed afresh at each call and
 * change neither song nor player. The audio comes through a callback, which has to allow for an
 * empty result.
 */
#include "screens/career/legacy/LegacyParts.h"

#include "catalogues/GameSongs.h"
#include "core/AssetLoaders.h"
#include "core/Game.h"
#include "engine/scene/World.h"
#include "gameplay/MusicData.h"
#include "gameplay/SongManager.h"
#include "services/GameAPI.h"
#include "services/PlayerData.h"

namespace legacy {

Needs needsMet(const MusicData& s) {
  Needs n;
  const PlayerData* p = GameAPI::player();
  // Without a player all three needs stay unmet, so the song counts as locked.
  if (!p) return n;
  n.fame = p->FameLevel >= s.FameLvlNeeded;
  // A type below 1 means no instrument is needed. A rank of 1 or more takes precedence, and the
  // level is then not looked at.
  if (s.EquipmentTypeNeeded < 1)
    n.equipment = true;
  else if (s.EquipmentRankNeeded >= 1)
    n.equipment = p->hasEquipmentRank(s.EquipmentTypeNeeded, s.EquipmentRankNeeded);
  else
    n.equipment = p->hasEquipmentLevel(s.EquipmentTypeNeeded, s.EquipementLevelNeeded);
  // A member level of 1 or more asks for the type at that level; otherwise one particular member
  // is needed, by id.
  if (s.BandMemberTypeNeeded < 1)
    n.member = true;
  else if (s.BandMemberLvlNeeded >= 1)
    n.member = p->hasBandMemberLevel(s.BandMemberTypeNeeded, s.BandMemberLvlNeeded);
  else
    n.member = p->hasBandMember(s.BandMemberIdNeeded);
  return n;
}

// Difficulty 3 adds 40 cash and 2 fame; a value outside 2 to 4 adds nothing.
int cashBonus(int d) { return d >= 2 && d <= 4 ? (d - 1) * 20 : 0; }
int fameBonus(int d) { return d >= 2 && d <= 4 ? d - 1 : 0; }

Reward rewardAt(const MusicData& song, int d) {
  auto [cash, fame] = GameSongs::getBaseReward(song.Id);
  return {cash + cashBonus(d), fame + fameBonus(d)};
}

void loadPreview(const MusicData& song, eng::Object* parent, std::function<void(eng::Ref<eng::Object>)> done) {
  auto loader = BatchLoader::create();
  // The callback holds this ref and tests it on arrival, since the parent may be destroyed in the
  // meantime. With a null parent it is empty from the start, so the copy is discarded.
  eng::Ref<eng::Object> owner = parent ? parent->ref() : eng::Ref<eng::Object>();
  auto arrived = [owner, done](eng::Ref<eng::Object> copy) {
    // The row went while the copy was made: the copy goes too.
    if (!owner) {
      if (copy) eng::destroy(copy.get());
      done({});
      return;
    }
    if (copy) copy->setParent(owner.get());
    done(copy);
  };
  if (SongManager::isBuiltInSong(song.Id))
    loader->LoadAsset(song.MusicFileEmplacement, arrived);
  else
    loader->LoadAsset(Game::getMusicBundle(song.AssetBundleId), SongManager::packAssetName(song), arrived);
  loader->WaitForCompletion([](bool) {});
}

const char* instrumentWord(int type) {
  switch (type) {
    case 1:
      return "guitar";
    case 2:
      return "bass";
    case 3:
      return "drums";
    default:
      return "";
  }
}

}  // namespace legacy
