#pragma once
#include <string>

#include "engine/ui/InputField.h"
#include "services/AccountDialogs.h"
#include "ui/uiMsgCaller.h"
#include "ui/uiWidget.h"

class uiMsgBoxBandNameInvalid;

// What the two band-name dialogs share: the title field with its filter, the OK button and the waiting
// label, and the error box. A title is checked and sent trimmed, and is at most account::kMaxBandName
// characters long.
class uiBandNameDialog : public uiWidget, public uiMsgCaller, public BandNameReplies {
 public:
  eng::Ref<eng::InputField> txtBandTitle;
  eng::Ref<eng::Object> btnOk, txtValidatingObj;
  eng::Ref<uiMsgBoxBandNameInvalid> UINameInvalid;
  // A request runs: OK hidden, Back ignored.
  bool IsValidating = false;

  char validateInput(const std::string& _input, int _ind, char _added);
  void shoxMsgBandNameInvalid(const std::string& _error, const std::string& _exp);
  void deactivateMsg() override;
  void close();
  void hide() override;

 protected:
  // Finds the parts, puts the text into the field and pops the dialog in, editing.
  void prepare(const std::string& _text);
  // The field's text as typed.
  std::string typed() const;
  // Waiting for the service's answer, or not.
  void waiting(bool on);
  // The error box by the answer's code: `inUseCode` is the service's code for a title that is taken.
  void showError(const std::string& _errorCode, const char* inUseCode);
  virtual void openBox(uiMsgBoxBandNameInvalid& box, const std::string& _error, const std::string& _exp) = 0;

 private:
  bool filtered_ = false;
};

// The error lines of the band-name checks.
namespace bandname {
struct Lines {
  const char* error;
  const char* exp;
};
constexpr Lines kInUse = {"this band name is already in use", "choose another band name"};
constexpr Lines kTooShort = {"your band name must be longer than 2 characters", "choose another band name"};
constexpr Lines kTooLong = {"your band name must be 24 characters or shorter", "choose another band name"};
constexpr Lines kEmpty = {"band name is invalid", "enter a band name"};
constexpr Lines kInvalid = {"invalid band name", "choose another band name"};
// The player's title as the dialogs show and compare it.
std::string currentTitle();
// The refusal of a trimmed title, in the order the dialog tests: the rename tests whether the title is taken
// before its length, the first dialog the other way round; then a title with letters the game's fonts cannot
// draw is invalid. Null when the title may be sent.
const Lines* refusal(const std::string& name, bool inUseFirst);
}  // namespace bandname
