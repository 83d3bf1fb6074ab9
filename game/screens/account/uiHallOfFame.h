#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Resources.h"
#include "engine/ui/Text.h"
#include "ui/uiPanel.h"

// One row of the hall of fame: place, band title, fame and total points, as the service sent them.
class uiPlayerListElement : public uiWidget {
 public:
  eng::Ref<eng::Text> txtPosition, txtBandName, txtFameLevel, txtTotalPoints;

  void init(int _pos, const std::string& _bandName, const std::string& _fame, const std::string& _totPoints);
  void destroy();
};

// The leaderboard: the player's own place on top, the top players below, a page of rows at a time. It asks
// the account service for both and shows itself once both answers are in; a failed or short answer takes
// the loading overlay down and says so, with the way back.
class uiHallOfFame : public uiPanel<uiHallOfFame> {
 public:
  static constexpr int kRowsPerPage = 8;

  std::shared_ptr<const eng::Template> PlayerElementAsset;
  eng::Ref<eng::Object> GridWithPlayers;
  std::vector<eng::Ref<uiPlayerListElement>> Players;
  eng::Ref<eng::Text> txtPosition, txtBandName, txtFameLevel, txtTotalPoints;
  bool ShowMainMenu = false;
  bool playerPosIsSet = false;
  bool playersListIsSet = false;
  // The page of rows on show, from 0, and what turns it.
  int Page = 0;
  eng::Ref<eng::Object> btnPrevPage, btnNextPage, playerPos, playersList, panelError;
  eng::Ref<eng::Text> txtPage;

  void init(bool _sowMainMenu);
  void setPlayerPos();
  void setPlayersList();
  void replyPlayerRanking(const std::vector<std::string>* reply);
  void replyTopPlayers(const std::vector<std::string>* reply);
  void startUi();
  void show();
  void hide();
  void btnClose();
  void btnPrev();
  void btnNext();

 private:
  // The number of the latest start: answers to an earlier one are dropped, as are those after a failure.
  unsigned start_ = 0;
  bool failed_ = false;
  void fail();
  void showPage();
  int pages() const;
  template <void (uiHallOfFame::*reply)(const std::vector<std::string>*)>
  std::function<void(const std::vector<std::string>*)> answer();
};
