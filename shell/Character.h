// The character beside the workshop: greets the player while the character is chosen (step 0)
// and celebrates the finished hand with confetti and sparkles after the photo. The chosen
// variant gives the hand its skin colour and the photos their sorting tag. Leans on the skeletal
// animation component (engine/anim), the particle emitter and the hand's C_HandColor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/object.h"
#include "engine/render/particles.h"
#include "hand/C_HandColor.h"
#include "shell/CharacterVariant.h"
#include "shell/ports.h"

class Character : public eng::Component, public CharacterPort, public SortingTagSource, public GalleryVariantsPort {
 public:
  std::vector<CharacterVariantPtr> characterVariants;  // the index is the character's number
  eng::Ref<eng::GameObject> background;                // shown behind the character
  eng::Ref<eng::SkeletonAnimation> skeletonAnimation;
  eng::Ref<eng::ParticleEmitter> particleSystem;       // sparkles while the character is shown
  eng::Ref<C_HandColor> handColor;
  eng::Ref<eng::SkeletonAnimation> confettiAnimation;  // the celebration's burst, played once
  int32_t selectedCharacterVariantIndex = 0;

  const std::vector<CharacterVariantPtr>& CharacterVariants() const { return characterVariants; }

  // When its object becomes active: the greeting with variant 0.
  void on_enable() override { Activate(); }

  // Shows the background, the character greeting as variant 0 (the hand takes its skin) and the
  // sparkles; the confetti is cleared and hidden.
  void Activate();
  // Chooses variant `index`: its place, its skeleton playing its greeting, its skin on the hand.
  // Throws std::out_of_range, changing nothing, when there is no such variant.
  void SwitchCharacterVariantTo(int index);
  // The celebration: the chosen variant's final animation, the sparkles and the confetti once.
  void ActivateFinalAnimation() override;
  // Takes everything off screen.
  void Deactivate() override;
  // The sorting tag of the chosen variant (photos are stored under it).
  std::string GetSelectedCharacterVariantTag() const override;
  // The gallery's view of the variants: a number out of range gives an empty tag and no picture.
  int32_t VariantCount() const override { return static_cast<int32_t>(characterVariants.size()); }
  std::string VariantSortingTag(int32_t index) const override;
  eng::TexturePtr VariantGalleryIcon(int32_t index) const override;

 private:
  const CharacterVariant& selected() const;
  static void show(const eng::Ref<eng::GameObject>& go, bool on);
  template <class C>
  static void show(const eng::Ref<C>& c, bool on) {
    if (c) c->game_object().set_active(on);
  }
  // Clears the component's state, gives it `data` playing `animation`, and re-initialises it.
  static void play(eng::SkeletonAnimation& a, const eng::SkeletonDataPtr& data, const std::string& animation);
};
