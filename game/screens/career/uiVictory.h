#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "ui/uiPanel.h"

// The screen after a won duel or tournament round: both bands and their points, the precision, the notes of
// each grade and what each instrument and the worn charm added, over the cheering crowd. OK hands back to the
// in-song screen; a tournament round that is not the last goes on by itself after five seconds.
class uiVictory : public uiPanel<uiVictory> {
 public:
  eng::Ref<eng::Text> titleGigrum, titleOppBand, titleMyPoints, titleOppPoints;
  eng::Ref<eng::Text> txtMyPrecision, txtPerfect, txtGreat, txtGood, txtFair, txtMissed;
  eng::Ref<eng::AudioSource> CheersSound;
  bool IsPractice = false;
  eng::Ref<eng::Object> btn_Ok;
  eng::Ref<eng::Text> txtTimer, txtStartsIn;
  float TimeLeft = 0;
  bool TimerActive = false;
  eng::Ref<eng::Text> txtGuitarName, txtGuitarPts, txtBassName, txtBassPts, txtDrumName, txtDrumPts, txtLuckyName,
      txtLuckyPts;
  eng::Ref<eng::Object> luckyCharmBonus;

  void init(float _myPts, std::string _oppDandTitle, float _oppPts, bool _isPractice, float _totalBonusPts,
            float _precision, int _perfectHits, int _greatHits, int _goodHits, int _fairHits, int _missedHits,
            float _guitarTotBonus, float _bassTotBonus, float _drumTotBonus, float _luckyTotBonus, int _luckyCharmId);
  void Update() override;
  void btnOk();
  void done();
  void show();
  void hide();
};
