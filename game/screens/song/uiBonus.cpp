/*
 * Builds one card per bonus in init, then hands points to the cards by bonus id. The cards hold
 * the only running sums, and the total is added up from them on request.
 */
#include "screens/song/uiBonus.h"

#include "engine/render/Camera.h"
#include "engine/scene/Object.h"
#include "engine/scene/Registry.h"

namespace {
// The cards stand one under the other, 100 units apart at the reference shape of 1.775 (1136 x 640).
constexpr float kCardStep = 100, kReferenceAspect = 1.775f;

// A missing camera or an aspect of 0 gives the reference value, so the division in init never
// meets a zero.
float aspect() {
  eng::Ref<eng::Camera> cam = eng::Camera::main();
  float a = cam ? cam->aspect() : 0;
  return a > 0 ? a : kReferenceAspect;
}
}  // namespace

void uiBonus::init(std::vector<std::shared_ptr<BonusData>> _bonusList) {
  BonusList = std::move(_bonusList);
  BonusCardPrefab = eng::Resources::load("GUI/uiBonusCard2");
  if (!BonusCardPrefab) eng::LookupLog::record("no template GUI/uiBonusCard2");
  UIBonusCards.clear();
  float a = aspect();
  for (size_t i = 0; i < BonusList.size(); ++i) {
    if (!BonusCardPrefab) break;
    eng::Ref<eng::Object> o = eng::Resources::instantiate(*BonusCardPrefab, &gameObject());
    if (!o) continue;
    // At the reference aspect the cards stand at 0, -100, -200; at twice that aspect, 3.55, they
    // stand at 0, -50, -100.
    float y = -kCardStep * static_cast<float>(i) * kReferenceAspect / a;
    o->transform.anchoredPosition = {0, y};
    o->transform.localPosition = {0, y, 0};
    eng::Ref<uiBonusCard2> card = o->getComponent<uiBonusCard2>();
    // Such an object gets no entry, so a position in UIBonusCards need not match the one in
    // BonusList.
    if (!card) continue;
    card->init(BonusList[i]);
    UIBonusCards.push_back(card);
  }
}

void uiBonus::addPts(const BonusData& _bd, float _pts) {
  for (const auto& c : UIBonusCards)
    if (c && c->BonusD && c->BonusD->BonusId == _bd.BonusId) c->addPoints(_pts);
}

float uiBonus::getTotalBonusPts() const {
  float sum = 0;
  for (const auto& c : UIBonusCards)
    if (c) sum += c->Points;
  return sum;
}

namespace {
eng::Class<uiBonus> reg("uiBonus");
}  // namespace
