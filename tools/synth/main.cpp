// nail_synth: renders one sound recipe into a WAV file; the build runs it for every sound.
//   nail_synth <recipe> <out.wav> [--depfile <file>] [--info]
// --depfile writes the files the recipe read (for incremental builds); --info prints length,
// peak and RMS of the result. Leans on recipe.h, render.h and wav.h.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/synth/recipe.h"
#include "tools/synth/render.h"
#include "tools/synth/wav.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: nail_synth <recipe> <out.wav> [--depfile <file>] [--info]\n");
  return 2;
}

// Make-style escaping of a path in a depfile.
std::string escaped(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

bool write_depfile(const std::string& file, const std::string& target, const synth::Recipe& recipe) {
  std::ofstream out(file, std::ios::trunc);
  out << escaped(target) << ":";
  for (const auto& source : recipe.sources) out << " \\\n  " << escaped(source.string());
  out << "\n";
  return static_cast<bool>(out);
}

void print_info(const std::string& name, const synth::Audio& audio) {
  double peak = 0, sum = 0;
  for (const auto& ch : audio.channels) {
    for (float s : ch) {
      peak = std::max(peak, double(std::abs(s)));
      sum += double(s) * s;
    }
  }
  double rms = std::sqrt(sum / double(audio.frames() * audio.channels.size()));
  std::printf("%s: %.3f s, %zu ch, peak %.1f dBFS, RMS %.1f dBFS\n", name.c_str(),
              double(audio.frames()) / audio.sample_rate, audio.channels.size(), 20 * std::log10(peak),
              20 * std::log10(rms));
}

}  // namespace

int main(int argc, char** argv) {
  std::string recipe_file, out_file, depfile;
  bool info = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--depfile" && i + 1 < argc) {
      depfile = argv[++i];
    } else if (arg == "--info") {
      info = true;
    } else if (arg.starts_with("--")) {
      return usage();
    } else if (recipe_file.empty()) {
      recipe_file = arg;
    } else if (out_file.empty()) {
      out_file = arg;
    } else {
      return usage();
    }
  }
  if (recipe_file.empty() || out_file.empty()) return usage();

  try {
    synth::Recipe recipe = synth::load_recipe(recipe_file);
    synth::Audio audio = synth::render(recipe);
    if (!synth::write_wav(out_file, audio)) {
      std::fprintf(stderr, "nail_synth: cannot write %s\n", out_file.c_str());
      return 1;
    }
    if (!depfile.empty() && !write_depfile(depfile, out_file, recipe)) {
      std::fprintf(stderr, "nail_synth: cannot write %s\n", depfile.c_str());
      return 1;
    }
    if (info) print_info(out_file, audio);
  } catch (const synth::RecipeError& e) {
    std::fprintf(stderr, "nail_synth: %s\n", e.what());
    return 1;
  }
  return 0;
}
