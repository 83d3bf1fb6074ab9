#pragma once
#include <functional>
#include <string>

namespace eng::store {

enum class ShowResult { Finished, Skipped, Failed };

// The desktop stand-in for a rewarded-video ad service: a readiness check per placement and a show with a
// result callback, delivered in a later frame. What a show ends with is chosen by tests (or a player setting).
class RewardedVideo {
 public:
  static bool IsReady(const std::string& placement);
  static void Show(const std::string& placement, std::function<void(ShowResult)> onResult);
  static void setReady(bool ready);
  static void setNextResult(ShowResult r);
  static int shownCount();
  static void reset();
};

}  // namespace eng::store
