#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ui/uiPanel.h"

class MusicData;
class OpponentAi;
class GameOpponentInfo;
class GameLocationData;
class uiBattleCard;

// The versus screen between the charm choice and the song: where and what is played, the two bands side by
// side and a five-second countdown, after which the screen vanishes and the song starts half a second later.
// Opened without an opponent (online play only), it waits for the matchmaking or battle service instead.
class uiBattle : public uiPanel<uiBattle> {
 public:
  // Pictures by member, charm and instrument id, set in the template.
  std::vector<std::string> BandMembersIconSpriteList, LuckyCharmsIconSpriteList, GuitarIconSpriteList,
      BassIconSpriteList, DrumIconSpriteList;
  eng::Ref<uiBattleCard> playerCard, opponentCard;
  std::shared_ptr<MusicData> Song;
  std::shared_ptr<OpponentAi> Opponent;
  std::shared_ptr<GameLocationData> LocData;
  eng::Ref<eng::Text> txtTitle, txtSongTitle, txtDifficulty, txtTimer;
  float TimeLeft = 0;
  bool FoundOpponnent = false;
  eng::Ref<eng::Object> LookingForOpp;
  eng::Ref<eng::Text> WaitingComasTxt;
  int WaitingComasCount = 0;

  void init(std::shared_ptr<MusicData> _song, std::shared_ptr<OpponentAi> _opponent,
            std::shared_ptr<GameOpponentInfo> _oppInfo, float _delayToStartBattle);
  void Update() override;
  void btnOk();
  void goPlay();
  void show();
  void hide();

  // The online branch.
  void registerOnMMServer();
  void startTourBattle(std::shared_ptr<GameOpponentInfo> _oppInfo, float delay);
  void onRegistrationStatus(int status, const std::vector<std::string>& bandnames,
                            const std::vector<std::string>& famelevels);
  void onBattleStart(const std::string& bandname, int famelevel, const std::vector<int>& items, float delay);
  void onBattleError(const std::string& errcode);

  // The picture of an id in one of the lists; "" for an id the list does not hold.
  static const std::string& spriteAt(const std::vector<std::string>& list, int id);

 private:
  void showOpponent(std::shared_ptr<GameOpponentInfo> info);
  void failOnline(int why);
  float startLead() const;
};
