// One character the player can choose: the skeleton with its greeting and celebration, where it
// stands, the skin colour it gives the hand, the tag its photos are stored and grouped under, and
// its gallery picture. Read-only data authored by the scene.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_data.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"

class CharacterVariant {
 public:
  struct Def {
    eng::SkeletonDataPtr characterAnimationSkeleton;
    std::string selectionAnimationName;
    std::string finalAnimationName;
    eng::Vec3 animationPosition;  // local position of the character's animation object
    eng::Color skinColor;
    std::string screenshotSaveSortingTag;  // compared for exact, case-sensitive equality
    eng::TexturePtr screenshotsGalleryIcon;
  };

  explicit CharacterVariant(Def def) : d_(std::move(def)) {}

  const eng::SkeletonDataPtr& CharacterAnimationSkeleton() const { return d_.characterAnimationSkeleton; }
  const std::string& SelectionAnimationName() const { return d_.selectionAnimationName; }
  const std::string& FinalAnimationName() const { return d_.finalAnimationName; }
  eng::Vec3 AnimationPosition() const { return d_.animationPosition; }
  eng::Color SkinColor() const { return d_.skinColor; }
  const std::string& ScreenshotSaveSortingTag() const { return d_.screenshotSaveSortingTag; }
  const eng::TexturePtr& ScreenshotsGalleryIcon() const { return d_.screenshotsGalleryIcon; }

 private:
  Def d_;
};

using CharacterVariantPtr = std::shared_ptr<const CharacterVariant>;
