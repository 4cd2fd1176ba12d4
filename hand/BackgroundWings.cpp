// Background wings: copy the background's sprite onto the wings when it changes.
#include "hand/BackgroundWings.h"

void BackgroundWings::update() {
  const eng::SpriteRenderer* s = source.get();
  if (!s) return;
  for (auto& w : wings)
    if (eng::SpriteRenderer* r = w.get(); r && r->sprite != s->sprite) r->sprite = s->sprite;
}
