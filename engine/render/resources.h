// Resources by path from the built resource folder: "Sprite/Finger_2/Color_3" is
// <root>/Sprite/Finger_2/Color_3.png. Each path loads once per scene load; the sprite and the
// texture of one path share one Texture, so painting that texture shows on the sprite. Sprite
// settings (ppu, pivot, nine-slice border) come from <root>/sprite_meta.json when present.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace eng {

class Resources {
 public:
  // The folder paths are relative to. Defaults to the build's resource folder. Clears the cache.
  static void set_root(std::string dir);
  static const std::string& root();

  // The sprite or texture at `path` (no extension), or none when the file is missing or does not
  // decode; that is logged once per path. Returned objects are shared with the cache (which holds
  // them until clear()); callers may keep them as long as they like. Resource textures are only
  // drawn unless a caller says otherwise: they free their CPU pixels once uploaded (see
  // Texture::Pixels). A caller that paints a texture or reads its pixels back asks for it with
  // Pixels::Kept, which holds for the texture from then on, whoever else shares it.
  static SpritePtr sprite(std::string_view path);
  static TexturePtr texture(std::string_view path, Texture::Pixels pixels = Texture::Pixels::Released);
  // root + "/" + path + "." + ext, for files other modules load themselves (sounds, data).
  static std::string file_path(std::string_view path, std::string_view ext);

  // Checks every listed path that is not cached yet by decoding it, on several threads at once, and
  // caches its texture (size known, pixels decoded again at its first draw), so the sprite() and
  // texture() calls that follow find them ready. Paths that do not load are remembered and logged
  // as texture() does.
  static void preload(const std::vector<std::string>& paths);
  // Starts decoding the listed paths on worker threads and returns at once, so the decoding overlaps
  // other start-up work (opening the window and its renderer). The next preload() takes these
  // decodes, for the paths it lists under the same root, instead of decoding them again (even across
  // clear(): they were read from the files just now); an earlier unclaimed start is dropped.
  static void preload_in_background(const std::vector<std::string>& paths);
  // Every PNG below <root>/<folder>, as paths without extension ("Sprite/Decor/Decor_3"), sorted.
  static std::vector<std::string> list(std::string_view folder);

  // Drops every cached sprite and texture and the sprite settings (the game's scene builder does
  // this first, so every scene load starts from the files).
  static void clear();
  static size_t cached_count();
};

}  // namespace eng
