// The resource cache: PNG files decoded on first request, sprite settings from sprite_meta.json.
#include "engine/render/resources.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "build_settings.h"
#include "engine/core/log.h"
#include "engine/render/png.h"

namespace eng {
namespace {

struct SpriteMeta {
  float ppu = 640;
  Vec2 pivot{0.5f, 0.5f};
  float border[4]{};
};

struct Cache {
  std::string root = settings::kResourceDir;
  std::unordered_map<std::string, TexturePtr> textures;  // a failed load is kept as none
  std::unordered_map<std::string, SpritePtr> sprites;
  std::optional<std::unordered_map<std::string, SpriteMeta>> meta;  // read on first sprite
};

Cache& cache() {
  static Cache c;
  return c;
}

const std::unordered_map<std::string, SpriteMeta>& meta() {
  Cache& c = cache();
  if (c.meta) return *c.meta;
  c.meta.emplace();
  const std::string path = c.root + "/sprite_meta.json";
  std::ifstream in(path);
  if (!in) return *c.meta;
  const nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) {
    log_once("sprite-meta-bad:" + path, "Resources: " + path + " is not a JSON object; sprite defaults used");
    return *c.meta;
  }
  for (const auto& [key, v] : j.items()) {
    if (!v.is_object()) continue;
    SpriteMeta m;
    if (v.contains("ppu") && v["ppu"].is_number() && v["ppu"].get<float>() > 0) m.ppu = v["ppu"].get<float>();
    if (v.contains("pivot") && v["pivot"].is_array() && v["pivot"].size() == 2 && v["pivot"][0].is_number() &&
        v["pivot"][1].is_number())
      m.pivot = {v["pivot"][0].get<float>(), v["pivot"][1].get<float>()};
    if (v.contains("border") && v["border"].is_array() && v["border"].size() == 4)
      for (int i = 0; i < 4; ++i)
        if (v["border"][i].is_number()) m.border[i] = v["border"][i].get<float>();
    (*c.meta)[key] = m;
  }
  return *c.meta;
}

}  // namespace

void Resources::set_root(std::string dir) {
  clear();
  cache().root = std::move(dir);
}

const std::string& Resources::root() { return cache().root; }

std::string Resources::file_path(std::string_view path, std::string_view ext) {
  std::string p = cache().root;
  p += '/';
  p += path;
  p += '.';
  p += ext;
  return p;
}

TexturePtr Resources::texture(std::string_view path) {
  Cache& c = cache();
  const std::string key(path);
  if (auto it = c.textures.find(key); it != c.textures.end()) return it->second;
  const std::string file = file_path(path, "png");
  std::string error;
  std::optional<Image> im = png_load_file(file, &error);
  TexturePtr t;
  if (im) {
    t = Texture::from_image(std::move(*im), key);
  } else {
    log_once("resource-missing:" + file, "Resources: cannot load " + file + ": " + error);
  }
  c.textures.emplace(key, t);
  return t;
}

SpritePtr Resources::sprite(std::string_view path) {
  Cache& c = cache();
  const std::string key(path);
  if (auto it = c.sprites.find(key); it != c.sprites.end()) return it->second;
  TexturePtr t = texture(path);
  SpritePtr s;
  if (t) {
    const auto& m = meta();
    SpriteMeta sm;
    if (auto it = m.find(key); it != m.end()) sm = it->second;
    s = Sprite::from_texture(t, sm.ppu, sm.pivot);
    for (int i = 0; i < 4; ++i) s->border[i] = sm.border[i];
  }
  c.sprites.emplace(key, s);
  return s;
}

void Resources::clear() {
  Cache& c = cache();
  c.textures.clear();
  c.sprites.clear();
  c.meta.reset();
}

size_t Resources::cached_count() {
  size_t n = 0;
  for (const auto& [k, t] : cache().textures)
    if (t) ++n;
  return n;
}

}  // namespace eng
