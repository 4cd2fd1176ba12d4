// The share plug-in of an Android build: its static Java call through JNI.
#include "gallery/ShareImage.h"

namespace {
class AndroidShareImageManager : public ShareImageManager {
 public:
  eng::java::Object CurrentActivity() override { return eng::java::activity(); }
  bool ShareImage(eng::java::Object activity, const std::string& path, const std::string& text,
                  const std::string& message) override {
    return eng::java::call_static_boolean(kJavaClass, kMethod, activity, {path, text, message});
  }
};
}  // namespace

std::unique_ptr<ShareImageManager> make_android_share_image_manager() {
  return std::make_unique<AndroidShareImageManager>();
}
