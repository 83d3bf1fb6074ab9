#pragma once
#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

// The backdrop ids: the main menu's, the band screen's, the equipment screen's, and that of every other screen.
namespace sceneBg {
constexpr int kMenuBg = 0, kBandBg = 1, kEquipmentBg = 2, kScreenBg = 3;
// Shows that backdrop behind the screens, once the stage scene has its backdrop.
void setBackdrop(int id);
}  // namespace sceneBg

// The stage scene's backdrop behind the screens. The main menu's backdrop (0) also shows the four band
// members of the line-up on stage with the hands animation in front; every other backdrop hides them.
class uiSceneBg : public eng::Component {
 public:
  std::vector<std::string> BgsSpriteList;      // by backdrop id
  std::vector<std::string> BandMemberSprites;  // by band-member id
  eng::Ref<eng::SpriteRenderer> RendererBg;
  eng::Ref<eng::SpriteRenderer> RendererBassist;
  eng::Ref<eng::SpriteRenderer> RendererGuitarrist;
  eng::Ref<eng::SpriteRenderer> RendererSinger;
  eng::Ref<eng::SpriteRenderer> RendererDrummer;
  eng::Ref<eng::Object> HandsAnimation;  // made on the first showing of backdrop 0

  void Awake() override;
  void setBg(int _id);

 private:
  void showMembers(bool on);
  std::string memberSprite(int slot) const;
};
