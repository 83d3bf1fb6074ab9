#pragma once
#include <string>

#include "ui/uiPanel.h"

// Why a band name or an e-mail step was refused, over the dialog that asked; closing hands back to it.
class uiMsgBoxBandNameInvalid : public uiPanel<uiMsgBoxBandNameInvalid> {
 public:
  eng::Ref<eng::Text> txtError, txtExp;
  // The dialog that opened the box: exactly one is set.
  eng::Ref<uiWidget> UIBandName, UIChangeBandName, UIChangeEmail, UILoadAccountByEmail;

  void init(eng::Ref<uiWidget> _uIBandName, const std::string& _error, const std::string& _exp);
  void init2(eng::Ref<uiWidget> _uIChangeBandName, const std::string& _error, const std::string& _exp);
  void init3(eng::Ref<uiWidget> _uIChangeEmail, const std::string& _error, const std::string& _exp);
  void init4(eng::Ref<uiWidget> _uILoadAccountByEmail, const std::string& _error, const std::string& _exp);
  void btnClose();
  void hide();

 private:
  void show(const std::string& _error, const std::string& _exp);
};
