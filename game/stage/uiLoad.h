#pragma once
#include <string>

#include "ui/uiWidget.h"

// The modal loading overlay on the loading canvas, shown while the game waits for the account service, a
// song's assets or the hall of fame. Loaded once and kept; shows and hides do not nest.
class uiLoad : public uiWidget {
 public:
  static inline eng::Ref<uiLoad> Instance;

  static void activate();
  static void hide();
  static void boot() {}
  void init();
};

// A timed progress overlay: a bar filling over a given time, then closing itself.
class uiLoading : public uiWidget {
 public:
  float TimeLeft = 0;
  float TotalTime = 0;
  static inline eng::Ref<uiLoading> Instance;
  eng::Ref<eng::Image> Bar;
  eng::Ref<eng::RichText> txtTitle;
  eng::Ref<eng::RichText> txtPct;

  static void activate(float delay, const std::string& _txtTitle);
  static bool isActive();
  static void hide();
  static void hideIn(float delay);
  void boot();
  void init(float delay, const std::string& _txtTitle);
  void Update() override;
};
