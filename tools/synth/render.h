// Rendering: plays every note of a recipe through its voice, runs the mix through the effects,
// folds or crossfades loops so they repeat without a seam, and normalises to the recipe's peak.
// Leans on recipe.h for the data and dsp.h for filters, echo and reverb.
#pragma once
#include <vector>

#include "tools/synth/recipe.h"

namespace synth {

struct Audio {
  int sample_rate = kSampleRate;
  std::vector<std::vector<float>> channels;  // one buffer per channel, all the same length
  size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

// Renders the recipe to exactly round(length x rate) frames, normalised so the loudest sample
// sits at the recipe's peak. Throws RecipeError if the recipe renders to silence.
Audio render(const Recipe& recipe);

// Renders one note of the recipe alone into a mono buffer, before effects and normalising:
// its envelope, pitch and filters as the voice defines them. For tests and tuning.
std::vector<float> render_note(const Recipe& recipe, const Note& note);

}  // namespace synth
