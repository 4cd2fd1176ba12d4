// The character presenter: greeting, choice, celebration and hiding, in the order the game's
// design gives them.
#include "shell/Character.h"

#include <stdexcept>

void Character::show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->set_active(on);
}

// The skeleton and animation name are set before initialize, so the component is rebuilt from the
// new variant and not from the previous one.
void Character::play(eng::SkeletonAnimation& a, const eng::SkeletonDataPtr& data, const std::string& animation) {
  a.clear_state();
  a.skeleton_data = data;
  a.animation_name = animation;
  a.initialize();
}

const CharacterVariant& Character::selected() const {
  // at() throws std::out_of_range when the list is empty or the index does not fit; a negative
  // index becomes a huge size_t and throws too.
  return *characterVariants.at(static_cast<size_t>(selectedCharacterVariantIndex));
}

void Character::Activate() {
  show(background, true);
  show(skeletonAnimation, true);
  // Resets any earlier choice to variant 0. With no variants this throws, and the sparkles and
  // confetti lines below are not reached.
  SwitchCharacterVariantTo(0);
  show(particleSystem, true);
  if (particleSystem) particleSystem->play();
  if (confettiAnimation) confettiAnimation->clear_state();
  show(confettiAnimation, false);
}

void Character::SwitchCharacterVariantTo(int index) {
  // Checked before the index is stored, so a failed call keeps the old choice. With three
  // variants, -1 and 3 both throw.
  if (index < 0 || static_cast<size_t>(index) >= characterVariants.size())
    throw std::out_of_range("Character::SwitchCharacterVariantTo: no character variant " + std::to_string(index) +
                            " (there are " + std::to_string(characterVariants.size()) + ")");
  selectedCharacterVariantIndex = index;
  const CharacterVariant& v = selected();
  if (eng::SkeletonAnimation* a = skeletonAnimation.get()) {
    a->transform().local_position = v.AnimationPosition();
    play(*a, v.CharacterAnimationSkeleton(), v.SelectionAnimationName());
  }
  // Outside the skeleton test, so the hand takes the skin colour even when no animation is wired.
  if (handColor) handColor->SetCustomHandSkinColor(v.SkinColor());
}

// Works on the variant chosen earlier and does not set its position again; that stays as
// SwitchCharacterVariantTo left it.
void Character::ActivateFinalAnimation() {
  show(background, true);
  show(skeletonAnimation, true);
  show(particleSystem, true);
  if (particleSystem) particleSystem->play();
  if (eng::SkeletonAnimation* a = skeletonAnimation.get()) {
    const CharacterVariant& v = selected();
    play(*a, v.CharacterAnimationSkeleton(), v.FinalAnimationName());
  }
  if (eng::SkeletonAnimation* c = confettiAnimation.get()) {
    show(confettiAnimation, true);
    c->clear_state();
    // Set before initialize so that the burst starts as a single run.
    c->loop = false;
    c->initialize();
  }
}

// Leaves selectedCharacterVariantIndex alone, so the celebration and the photo tag still use the
// player's choice after the character has been hidden.
void Character::Deactivate() {
  show(background, false);
  show(skeletonAnimation, false);
  if (particleSystem) {
    particleSystem->stop();
    particleSystem->clear();  // no old sparkles when the character shows again
  }
  show(particleSystem, false);
  if (confettiAnimation) confettiAnimation->clear_state();
  show(confettiAnimation, false);
}

std::string Character::GetSelectedCharacterVariantTag() const {
  // Without this test selected() would throw on an empty list; the caller gets an empty tag
  // instead.
  if (characterVariants.empty()) return {};
  return selected().ScreenshotSaveSortingTag();
}

std::string Character::VariantSortingTag(int32_t index) const {
  if (index < 0 || index >= VariantCount()) return {};
  return characterVariants[static_cast<size_t>(index)]->ScreenshotSaveSortingTag();
}

eng::TexturePtr Character::VariantGalleryIcon(int32_t index) const {
  if (index < 0 || index >= VariantCount()) return nullptr;
  return characterVariants[static_cast<size_t>(index)]->ScreenshotsGalleryIcon();
}
