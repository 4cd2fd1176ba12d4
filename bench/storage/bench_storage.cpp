// Cost of one committed write: our key-value store (WAL journal, full sync) against the rollback
// journal it was chosen over and against WAL with relaxed sync (faster, but a power cut can lose
// the last writes); and a durable file write against a plain one. Target: a store write of the
// saved record under 5 ms on a desktop disk, so saving never costs a frame of its own, and no
// slower than the rollback journal with the same full sync.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/rows.h"
#include "engine/core/log.h"
#include "engine/storage/files.h"
#include "engine/storage/kv_store.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// The saved record (about 60 bytes), or a screenshot index of about 60 photos (8 KB).
std::string value_of(benchmark::State& state) {
  if (state.range(0) == 0) return R"({"selectContentUniqueCount":2,"showInterUniqueCount":0})";
  std::string index = R"({"savedScreenshots":[)";
  while (index.size() < 8000) index += R"({"filePath":"/data/varnelle_screenshot_3_5_2024_7_8_9_45.png","sortingTag":"Girl_1"},)";
  index.back() = ']';
  return index + "}";
}
std::map<std::string, double> g_us;  // microseconds per operation, by benchmark and size

fs::path fresh_dir(const char* tag) {
  fs::path p = fs::temp_directory_path() / ("bench_storage_" + std::string(tag) + "_" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

template <class F>
void timed(benchmark::State& state, const char* name, F&& op) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) op();
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                    static_cast<double>(state.iterations());
  state.counters["us_per_write"] = us;
  g_us[std::string(name) + (state.range(0) ? " 8KB" : " 60B")] = us;
}

void BM_StoreSet(benchmark::State& state) {
  const fs::path dir = fresh_dir("kv");
  KeyValueStore::open(dir.string());
  const std::string value = value_of(state);
  timed(state, "store", [&] { benchmark::DoNotOptimize(KeyValueStore::set("Save", value)); });
  KeyValueStore::close();
  fs::remove_all(dir);
}

// The same upsert on a bare connection with the given settings.
void raw_sqlite(benchmark::State& state, const char* name, const char* pragmas) {
  const fs::path dir = fresh_dir(name);
  sqlite3* db = nullptr;
  sqlite3_open((dir / "raw.sqlite3").c_str(), &db);
  sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO kv(key, value) VALUES('Save', ?1) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1, &st, nullptr);
  const std::string value = value_of(state);
  timed(state, name, [&] {
    sqlite3_bind_text(st, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    benchmark::DoNotOptimize(sqlite3_step(st));
    sqlite3_reset(st);
  });
  sqlite3_finalize(st);
  sqlite3_close(db);
  fs::remove_all(dir);
}

void BM_RollbackJournalFullSync(benchmark::State& state) {
  raw_sqlite(state, "rollback", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
}
void BM_WalNormalSync(benchmark::State& state) {
  raw_sqlite(state, "wal_normal", "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
}

const std::vector<uint8_t> kPhoto(200 * 1024, 0x7f);  // about one compressed photo

void BM_DurableFileWrite(benchmark::State& state) {
  const fs::path dir = fresh_dir("files");
  DataDir::set(dir.string());
  timed(state, "durable", [] { benchmark::DoNotOptimize(files::write_all("photo.png", kPhoto)); });
  fs::remove_all(dir);
}

void BM_PlainFileWrite(benchmark::State& state) {
  const fs::path dir = fresh_dir("plain");
  timed(state, "plain", [&] {
    std::ofstream(dir / "photo.png", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(kPhoto.data()), static_cast<long>(kPhoto.size()));
  });
  fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_StoreSet)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_RollbackJournalFullSync)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_WalNormalSync)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_DurableFileWrite)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_PlainFileWrite)->Arg(0)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

int main(int argc, char** argv) {
  log_set_echo(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto ratio = [](const char* a, const char* b) {
    return g_us.count(a) && g_us.count(b) && g_us[b] > 0 ? g_us[a] / g_us[b] : 0.0;
  };
  for (const char* size : {" 60B", " 8KB"}) {
    const std::string s = std::string("store") + size;
    if (!g_us.count(s)) continue;
    std::printf("store write of%s: %.0f us (target under 5000 us)\n", size, g_us[s]);
    std::printf("  rollback journal with full sync costs %.2fx that\n", ratio(("rollback" + std::string(size)).c_str(), s.c_str()));
    std::printf("  WAL with relaxed sync costs %.2fx (rejected: a power cut may lose the last writes)\n",
                ratio(("wal_normal" + std::string(size)).c_str(), s.c_str()));
  }
  if (g_us.count("durable 60B"))
    std::printf("durable 200 KB photo write costs %.2fx a plain unsynced write\n", ratio("durable 60B", "plain 60B"));
  bench::Rows rows;
  const char* write = "store write of the saved record (60 B, WAL, full sync)";
  const char* vs = "store write (60 B) vs rollback journal with full sync";
  if (g_us.count("store 60B")) {
    rows.add(write, bench::format("%.3f ms", g_us["store 60B"] * 1e-3), "< 5 ms", g_us["store 60B"] < 5000);
  } else {
    rows.unmeasured(write, "filtered out", "< 5 ms");
  }
  if (const double r = ratio("store 60B", "rollback 60B"); r > 0)
    rows.add(vs, bench::format("%.2fx its time", r), "<= 1.00x", r <= 1.0);
  else
    rows.unmeasured(vs, "filtered out", "<= 1.00x");
  return rows.status();
}
