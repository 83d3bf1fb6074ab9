#pragma once
#include <memory>
#include <string>
#include <vector>

class MusicData;

// One location of the career map: five songs, the fame that unlocks it and its stage backdrop.
class GameLocationData {
 public:
  int LocIndex = 0;
  std::string LocName;
  std::vector<int> MusicIds;
  int SceneBgId = 0;
  int FameLvlNeeded = 0;

  GameLocationData(int _locIndex, std::string _locName, int _fameNeededToUnlock, std::vector<int> _musicIds,
                   int _sceneBgId)
      : LocIndex(_locIndex),
        LocName(std::move(_locName)),
        MusicIds(std::move(_musicIds)),
        SceneBgId(_sceneBgId),
        FameLvlNeeded(_fameNeededToUnlock) {}

  // The player's fame is below the location's.
  bool isLocked() const;
};

using LocationRow = std::shared_ptr<GameLocationData>;

// The ten locations in id order. Every query reads the player's current fame.
class GameLocations {
 public:
  static inline std::vector<LocationRow> Locations;

  static void init();
  static void location(int _locIndex, std::string _locName, int _fameNeededToUnlock, std::vector<int> _songIds,
                       int _sceneBgId);
  static LocationRow getLocation(int _locIndex);  // empty when no row has the id
  static std::vector<LocationRow> getAllLocations() { return Locations; }
  static int getAllLocationsCount() { return static_cast<int>(Locations.size()); }
  static LocationRow getLocationForSong(int _songId);  // empty when no location holds the song
  static LocationRow getNextLocationToUnlock();        // empty once every location is unlocked
  static int getNumberOfUnlockedLocs();
  static bool isLocationUnlocked(int _locIndex);  // false for a position that has no row
  // False when every location is unlocked.
  static bool isLocationNextToUnlock(const GameLocationData& _locationData);
  // For each location in order its five songs; songs missing from the song catalogue are left out.
  static std::vector<std::shared_ptr<MusicData>> getAllSongsOrderedByLoc();
};
