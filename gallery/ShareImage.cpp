// The share message and the share port's call into the plug-in.
#include "gallery/ShareImage.h"

#include "build_settings.h"

std::string share_message(const std::string& appId) {
  return std::string("Try it too in the application ") + settings::kStoreBase + appId;
}

void C_ShareImage::ShareImage(const std::string& path, const std::string& message) {
  if (!plugin) return;
  plugin->ShareImage(plugin->CurrentActivity(), path, "", message);
}
