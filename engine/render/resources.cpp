// The resource cache: PNG files decoded on first request, sprite settings from sprite_meta.json.
#include "engine/render/resources.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <unordered_set>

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

namespace {
// Caches what loading `key` gave: its texture, or none (logged once) when the file did not load.
TexturePtr remember(Cache& c, const std::string& key, std::optional<Image> image, const std::string& error,
                    Texture::Pixels pixels) {
  TexturePtr t;
  if (image) {
    t = Texture::from_file(Resources::file_path(key, "png"), std::move(*image), pixels, key);
  } else {
    const std::string file = Resources::file_path(key, "png");
    log_once("resource-missing:" + file, "Resources: cannot load " + file + ": " + error);
  }
  c.textures.emplace(key, t);
  return t;
}
}  // namespace

TexturePtr Resources::texture(std::string_view path, Texture::Pixels pixels) {
  Cache& c = cache();
  const std::string key(path);
  TexturePtr t;
  if (auto it = c.textures.find(key); it != c.textures.end()) {
    t = it->second;
  } else {
    std::string error;
    std::optional<Image> image = png_load_file(file_path(path, "png"), &error);
    t = remember(c, key, std::move(image), error, pixels);
  }
  if (t && pixels == Texture::Pixels::Kept) t->keep_pixels();
  return t;
}

namespace {
// One set of files decoded on worker threads, biggest first so the longest decodes do not start
// last and hold up the end. Textures are made afterwards on the caller's thread (their handles are
// not shared).
struct DecodeBatch {
  struct Job {
    std::string key;
    uintmax_t file_size = 0;
    std::optional<Image> image;
    std::string error;
  };
  std::string root;
  std::vector<Job> jobs;
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;

  DecodeBatch(const Cache& c, const std::vector<std::string>& paths) : root(c.root) {
    std::unordered_set<std::string> listed;
    for (const std::string& p : paths)
      if (!c.textures.count(p) && listed.insert(p).second) {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(Resources::file_path(p, "png"), ec);
        jobs.push_back({p, ec ? 0 : size, std::nullopt, {}});
      }
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.file_size > b.file_size; });
  }
  ~DecodeBatch() { finish(); }
  void work() {
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
      if ((jobs[i].image = png_load_file(root + "/" + jobs[i].key + ".png", &jobs[i].error)))
        jobs[i].image->rgba = std::vector<uint8_t>();  // the file proved whole; its pixels wait for the first draw
  }
  static size_t threads_for(size_t jobs) {
    return std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, jobs});
  }
  // Starts `threads` workers and returns at once.
  void start(size_t threads) {
    for (size_t t = 0; t < threads; ++t) pool.emplace_back([this] { work(); });
  }
  // The calling thread decodes what is left beside the workers, then waits for them.
  void finish() {
    work();
    for (std::thread& t : pool) t.join();
    pool.clear();
  }
};

// The decode begun by preload_in_background(), taken by the next preload().
std::unique_ptr<DecodeBatch>& started_batch() {
  static std::unique_ptr<DecodeBatch> b;
  return b;
}
}  // namespace

void Resources::preload_in_background(const std::vector<std::string>& paths) {
  std::unique_ptr<DecodeBatch>& started = started_batch();
  started.reset();  // an earlier one nobody took is finished and dropped
  started = std::make_unique<DecodeBatch>(cache(), paths);
  started->start(std::min<size_t>(4, DecodeBatch::threads_for(started->jobs.size())));
}

void Resources::preload(const std::vector<std::string>& paths) {
  Cache& c = cache();
  std::unordered_set<std::string> wanted(paths.begin(), paths.end());
  // What a background decode of the same folder already holds is taken as it is.
  if (std::unique_ptr<DecodeBatch> early = std::move(started_batch())) {
    early->finish();
    if (early->root == c.root)
      for (DecodeBatch::Job& j : early->jobs)
        if (wanted.count(j.key) && !c.textures.count(j.key))
          remember(c, j.key, std::move(j.image), j.error, Texture::Pixels::Released);
  }
  DecodeBatch batch(c, paths);
  batch.start(DecodeBatch::threads_for(batch.jobs.size()) - (batch.jobs.empty() ? 0 : 1));
  batch.finish();
  for (DecodeBatch::Job& j : batch.jobs) remember(c, j.key, std::move(j.image), j.error, Texture::Pixels::Released);
}

std::vector<std::string> Resources::list(std::string_view folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  const fs::path base(cache().root);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(base / folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".png")
      out.push_back(it->path().lexically_relative(base).replace_extension().generic_string());
  std::sort(out.begin(), out.end());
  return out;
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
