#pragma once
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Resources.h"
#include "engine/sys/Vec.h"

// The 3D stage behind the screens: the four-lane stage "stage" and the three-lane stage "stageEasy", and the
// effects behind the result boxes, the main menu and the band and instrument screens. The effect objects
// belong to this component, which destroys or hides them; a destroyed one counts as absent.
class SceneObjects : public eng::Component {
 public:
  eng::Ref<eng::Object> Stage;
  eng::Ref<eng::Object> StageEasy;
  std::shared_ptr<const eng::Template> FireworksFX;   // "FX/Firework_01", after a won song
  std::shared_ptr<const eng::Template> FireEmbersFX;  // "FX/Fire_Embers_02", after a lost song
  std::shared_ptr<const eng::Template> SunShineFX;    // "FX/Sun_Shines_02", behind the fame and cash boxes
  std::shared_ptr<const eng::Template> SunShineFX3;   // "FX/Sun_Shines_03", behind the reward boxes
  eng::Ref<eng::Object> CurFX;
  std::shared_ptr<const eng::Template> Stars;            // "FX/Stars1"
  std::shared_ptr<const eng::Template> SunShinesScMenu;  // "FX/Sun_Shines_SceneMenu"
  eng::Ref<eng::Object> StarFX1, StarFX2, StarFX3, StarFX4;
  eng::Ref<eng::Object> SunShinesScMenuFX;
  std::shared_ptr<const eng::Template> SunShinePresentation;  // "FX/Sun_Shines_Presentation"
  eng::Ref<eng::Object> PresentationFX;
  eng::Ref<eng::Object> FireworksFX_obj;
  eng::Ref<eng::Object> FireEmbersFX_obj;

  void Awake() override;

  void hideStage();
  // The Easy stage for difficulty 1, the normal stage otherwise; the menu effects go and the game camera
  // tilts onto the stage.
  void showStage(int _diffLvl);
  void victory();
  void defeat();
  void tie() { hideStage(); }
  // A song was left from the pause box.
  void quitGame() { hideStage(); }
  void donePractice() { hideStage(); }
  void fame() { replaceCurFx(SunShineFX, {0, -300, 400}); }
  void cash() { replaceCurFx(SunShineFX, {0, -300, 400}); }
  void reward() { replaceCurFx(SunShineFX3, {0, 0, 400}); }
  void tourPos() { replaceCurFx(SunShineFX3, {0, -340, 400}); }
  void effectDone() { destroyFx(CurFX); }
  void doneUI() { destroyFx(CurFX); }
  void doneVictory() { destroyFx(FireworksFX_obj); }
  void doneDefeat() { destroyFx(FireEmbersFX_obj); }
  void showMainMenuFx();
  void hideMainMenuFx();
  void showPresentationFx();
  void hidePresentationFx();

 private:
  // A copy of the template at a world point, moved under the effects layer keeping where it is.
  eng::Ref<eng::Object> place(const std::shared_ptr<const eng::Template>& t, eng::Vec3 pos);
  void replaceCurFx(const std::shared_ptr<const eng::Template>& t, eng::Vec3 pos);
  static void destroyFx(const eng::Ref<eng::Object>& fx);
};
