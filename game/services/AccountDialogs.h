#pragma once
#include <string>

// What the account dialogs hear back from the facade. The dialogs are screens, which the services do not
// know: the facade keeps each as a component and answers it through these.
class BandNameReplies {
 public:
  virtual ~BandNameReplies() = default;
  virtual void successBandName() = 0;
  virtual void errorBandName(const std::string& _errorCode) = 0;
};

// The two steps of the e-mail and account-recovery dialogs: a code asked for, then a code checked.
class EmailReplies {
 public:
  virtual ~EmailReplies() = default;
  virtual void successEmail() = 0;
  virtual void errorEmail(const std::string& _errorCode) = 0;
  virtual void successEmailCode() = 0;
  virtual void errorEmailCode(const std::string& _errorCode) = 0;
};
