#pragma once
#include <memory>

#include "catalogues/QuestData.h"

// Invents one new quest fitted to the player's progress. Keeps nothing: each call reads the profile and the
// catalogues afresh and returns a record that belongs to the caller.
class GameQuests {
 public:
  // Up to ten attempts; empty when every attempt failed.
  static std::shared_ptr<QuestData> createNewQuest();

  // The six generators; each is empty when a quest of its own type is open or it has no candidate.
  static std::shared_ptr<QuestData> createNewQuestScore();
  static std::shared_ptr<QuestData> createNewQuestPrecision();
  static std::shared_ptr<QuestData> createNewQuestPerfectNotes();
  static std::shared_ptr<QuestData> createNewQuestBattleSongLocs();
  static std::shared_ptr<QuestData> createNewQuestEquipment();
  static std::shared_ptr<QuestData> createNewQuestBandMember();
};
