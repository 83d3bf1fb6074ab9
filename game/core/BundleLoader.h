#pragma once
#include <memory>
#include <string>

#include "engine/scene/Component.h"

namespace eng {
class HttpRequest;
}  // namespace eng

// A stand-alone check of the pack download, outside the game: on its first frame it fetches the one pack of
// the test bucket, logs the download's progress every frame until it has finished, then logs the pack's
// asset names and makes a copy of its test asset (an object "testAsset" under this one, with an audio source
// holding it).
class BundleLoader : public eng::Component {
 public:
  // The test bucket's base address (a build constant; tests point it at their local storage).
  static inline std::string TestBucketUrl = RD_PACK_TEST_BUCKET_URL;
  static constexpr const char* kPackPath = "/musicpack1_android";
  static constexpr const char* kTestAsset = "Songs/test";

  std::shared_ptr<eng::HttpRequest> uwr;
  // The request is also its send operation: one progress, read for both.
  bool Loaded = false;

  void Start() override;
  void Update() override;
};
