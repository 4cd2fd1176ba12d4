// Shared pieces of the storage tests: a fresh temporary data directory per test, whole-file
// reads and writes that bypass the code under test, a tiny tmpfs, and libfiu fault points.
#pragma once
#include <fiu-control.h>
#include <fiu.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace storage_test {
namespace fs = std::filesystem;

// A directory under the system temp folder, removed with the object.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& tag) {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');  // a parameterised test's name holds one
    path = fs::temp_directory_path() / ("storage_" + tag + "_" + std::to_string(::getpid()) + "_" + test);
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
};

// True if a line of the engine log kept since the last log_clear() holds `part`.
inline bool logged(const std::string& part) {
  for (const auto& l : eng::log_lines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void spill(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<long>(bytes.size()));
}

inline std::vector<std::string> listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A 256 KB tmpfs mounted at `at` for the object's lifetime, for real full and read-only file
// systems. mounted() is false where mounting is not allowed (it needs CAP_SYS_ADMIN).
class TinyTmpfs {
 public:
  explicit TinyTmpfs(fs::path at) : at_(std::move(at)) {
    fs::create_directories(at_);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~TinyTmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  TinyTmpfs(const TinyTmpfs&) = delete;
  TinyTmpfs& operator=(const TinyTmpfs&) = delete;
  bool mounted() const { return mounted_; }
  bool set_read_only(bool ro) {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | (ro ? MS_RDONLY : 0), "size=256k") == 0;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// A libfiu failure point, enabled for the object's lifetime. With nth > 0 only that call fails
// (counting from 1 since enabling); otherwise every call fails. failinfo becomes errno.
class Fault {
 public:
  Fault(const char* point, int err, int nth = 0) : point_(point) {
    static const int init = fiu_init(0);
    (void)init;
    if (nth > 0) {
      counter() = 0;
      target() = nth;
      fiu_enable_external(point, 1, reinterpret_cast<void*>(static_cast<long>(err)), 0, &nth_call);
    } else {
      fiu_enable(point, 1, reinterpret_cast<void*>(static_cast<long>(err)), 0);
    }
  }
  ~Fault() { fiu_disable(point_); }
  Fault(const Fault&) = delete;
  Fault& operator=(const Fault&) = delete;

 private:
  static int& counter() {
    static int c = 0;
    return c;
  }
  static int& target() {
    static int t = 0;
    return t;
  }
  static int nth_call(const char*, int*, void**, unsigned int*) { return ++counter() == target(); }
  const char* point_;
};

// Counts the calls that reach a libfiu point while the object lives, failing none of them.
class CallCount {
 public:
  explicit CallCount(const char* point) : point_(point) {
    static const int init = fiu_init(0);
    (void)init;
    counts()[point_] = 0;
    fiu_enable_external(point, 1, nullptr, 0, &count_call);
  }
  ~CallCount() { fiu_disable(point_.c_str()); }
  CallCount(const CallCount&) = delete;
  CallCount& operator=(const CallCount&) = delete;
  int calls() const { return counts()[point_]; }

 private:
  static std::map<std::string, int>& counts() {
    static std::map<std::string, int> c;
    return c;
  }
  static int count_call(const char* name, int*, void**, unsigned int*) {
    ++counts()[name];
    return 0;
  }
  std::string point_;
};

}  // namespace storage_test
