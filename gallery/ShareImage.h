// Sharing a photo: the device's share plug-in (the Java class kJavaClass with its one static call
// ShareImage(activity, path, text, message)), and the gallery's share port over it, which passes
// the current activity, the photo's path, an empty text and the share message. Only an Android
// build has a plug-in (ShareImageManager_android.cpp); elsewhere the scene wires no port at all.
#pragma once
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/platform/java.h"
#include "gallery/C_MG_Gallery.h"

// The share plug-in as the game calls it.
class ShareImageManager {
 public:
  static constexpr const char* kJavaClass = "com.zandrigames.varnelle2.androidplugin.ShareImageManager";
  static constexpr const char* kMethod = "ShareImage";
  virtual ~ShareImageManager() = default;
  // The activity the share sheet opens over.
  virtual eng::java::Object CurrentActivity() = 0;
  // The plug-in's call; its result says whether the share sheet opened (the game does not use it).
  virtual bool ShareImage(eng::java::Object activity, const std::string& path, const std::string& text,
                          const std::string& message) = 0;
};

// The plug-in of an Android build (JNI through SDL's activity). Not defined elsewhere.
std::unique_ptr<ShareImageManager> make_android_share_image_manager();

// "Try it too in the application " + the store page of `appId` (the store base address of the
// build, which ends in "id=", followed by the identifier).
std::string share_message(const std::string& appId);

// The gallery's share port: one photo with the message, through the plug-in.
class C_ShareImage : public eng::Component, public SharePort {
 public:
  std::unique_ptr<ShareImageManager> plugin;  // none: sharing does nothing
  void ShareImage(const std::string& path, const std::string& message) override;
};
