// Files in the data directory: name checks, reads that never follow links or block on odd files,
// and durable replacement (temporary file, fsync, rename, fsync of the directory). Plain POSIX
// calls on full paths; SDL only for the default directory.
#include "engine/storage/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "build_settings.h"
#include "engine/core/log.h"

namespace eng {
namespace {

// Keeps the game's files inside one data directory, whose path is held in the two variables below
// and shared by the functions here. Lookups, reads, writes and deletions pass the caller's name
// through resolve, which reduces it to a plain file name, and full then joins that to the
// directory. The overloads with and without a pattern meet in common helpers. Choosing the
// directory also deletes leftover temporaries, so DataDir::set must not run while a write is in
// progress.
std::string g_dir;
// True also when no directory could be found, so an empty g_dir together with this flag means that
// every name is refused.
bool g_dir_set = false;

// Larger files are refused rather than read into memory.
constexpr off_t kMaxFileBytes = off_t{256} << 20;

// Makes folders comparable as strings by collapsing runs of slashes and dropping trailing ones:
// "/data//game/" becomes "/data/game". A lone "/" is kept. Links and ".." are not resolved.
std::string normalised(std::string dir) {
  std::string out;
  for (char c : dir)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

void make_dir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) log("DataDir: cannot create " + dir + ": " + ec.message());
}

// Names may come from stored data, so control bytes become '?' to keep a newline from breaking up
// the log, and a 100-byte name is cut to 80 bytes plus "...".
std::string shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 80)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  if (s.size() > 80) out += "...";
  return out;
}

// Returns nullopt so that callers with different optional types can log and give up in one
// statement; refused() does the same for bool.
std::nullopt_t refuse(std::string_view name, const char* why) {
  log("files: refused '" + shown(name) + "': " + why);
  return std::nullopt;
}
bool refused(std::string_view name, const char* why) {
  refuse(name, why);
  return false;
}

// Returns the reason for a refusal, or nullptr for an acceptable name. The leading-dot rule covers
// ".", ".." and the temporaries of write_all.
const char* bad_plain_name(std::string_view n) {
  if (n.empty()) return "empty name";
  if (n.size() > files::kMaxName) return "name too long";
  if (n.front() == '.') return "name starts with '.'";
  for (char c : n)
    if (c == '/' || c == '\\' || c == '\0') return "not a plain file name";
  if (n.substr(0, files::kStoreFileName.size()) == files::kStoreFileName) return "the key-value store's file";
  return nullptr;
}

// Temporary files of write_all: the prefix, then kTempRandomChars random letters and digits (or,
// from older builds, the process id and a counter: digits, '-', digits).
constexpr std::string_view kTempPrefix = ".tmp-";
constexpr size_t kTempRandomChars = 12;
constexpr std::string_view kTempChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool is_our_temporary(std::string_view name) {
  if (name.substr(0, kTempPrefix.size()) != kTempPrefix) return false;
  const std::string_view rest = name.substr(kTempPrefix.size());
  if (rest.size() == kTempRandomChars && rest.find_first_not_of(kTempChars) == std::string_view::npos) return true;
  const size_t dash = rest.find('-');
  auto digits = [](std::string_view d) { return !d.empty() && d.size() <= 10 && d.find_first_not_of("0123456789") == std::string_view::npos; };
  // The npos test must come first, since dash + 1 would otherwise wrap to 0. ".tmp-1234-7" passes
  // here; ".tmp-1234-" fails because digits() rejects an empty part.
  return dash != std::string_view::npos && digits(rest.substr(0, dash)) && digits(rest.substr(dash + 1));
}

// A write killed between creating its temporary file and renaming it leaves the file behind;
// nothing else can be using one when the game starts, so they go. Only regular files of exactly
// our temporaries' names are touched.
void remove_stale_temporaries(const std::string& dir) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    // is_regular_file follows links, hence the separate symlink test. An entry that cannot be
    // inspected is skipped.
    if (!is_our_temporary(name) || e.is_symlink(ec) || !e.is_regular_file(ec)) continue;
    if (::unlink(e.path().c_str()) != 0) log("DataDir: cannot remove the stale temporary " + name + ": " + std::strerror(errno));
    else log("DataDir: removed the stale temporary " + name + " of an interrupted write");
  }
}

// Does no checking of its own: pass only names that resolve has returned.
std::string full(const std::string& name) { return DataDir::path() + "/" + name; }

// Takes the error code as an argument because building the message could change errno.
bool fail(std::string_view name, const char* step, int err) {
  log("files: cannot " + std::string(step) + " '" + shown(name) + "': " + std::strerror(err));
  return false;
}

// write may take fewer bytes than asked: if 60 of 100 are taken, p moves on by 60 and n drops to
// 40. With n == 0 it succeeds at once, so empty files work.
bool write_fully(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A zero return sets no errno, so one is supplied for the caller's log message, and the loop
    // cannot spin.
    if (w == 0) {
      errno = EIO;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Creates a new temporary file in the data directory under a random name that cannot be guessed
// or collide with a leftover (O_EXCL, tried again on the rare collision). -1 with errno on failure.
int create_temporary(std::string& path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    uint8_t random[kTempRandomChars];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    path = DataDir::path() + "/" + std::string(kTempPrefix);
    for (uint8_t r : random) path += kTempChars[r % kTempChars.size()];
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only a name collision leads to another attempt; success or another error, such as a full
    // disk, returns at once with errno intact.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool sync_dir(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  // close may overwrite errno, and the caller logs the reason fsync failed.
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

}  // namespace

// ---- DataDir ---------------------------------------------------------------------------------

void DataDir::set(std::string dir) {
  g_dir = normalised(std::move(dir));
  g_dir_set = true;
  // An empty directory still counts as set: path() will not ask SDL, and resolve refuses every
  // name.
  if (g_dir.empty()) return;
  make_dir(g_dir);
  remove_stale_temporaries(g_dir);
}

const std::string& DataDir::path() {
  if (!g_dir_set) {
    // Set before the lookup, so a failure is logged once and not tried again on every call.
    g_dir_set = true;
    if (char* pref = SDL_GetPrefPath("", settings::kAppId)) {
      // SDL creates this directory itself and returns it with a trailing separator, which has to
      // go before resolve compares folders.
      g_dir = normalised(pref);
      SDL_free(pref);
      remove_stale_temporaries(g_dir);
    } else {
      log(std::string("DataDir: no preference path (") + SDL_GetError() + "); files cannot be kept");
    }
  }
  return g_dir;
}

// ---- files -----------------------------------------------------------------------------------

namespace files {

// With the directory "/data/game", both "a.png" and "/data/game//a.png" give "a.png", while
// "/data/game/sub/a.png" is refused.
std::optional<std::string> resolve(std::string_view s) {
  const std::string& dir = DataDir::path();
  if (dir.empty()) return refuse(s, "no data directory");
  if (s.find('\0') != std::string_view::npos) return refuse(s, "not a plain file name");
  std::string_view name = s;
  if (const size_t slash = s.rfind('/'); slash != std::string_view::npos) {
    std::string folder = normalised(std::string(s.substr(0, slash)));
    // For "/a.png" the part before the slash is empty, which stands for the root directory.
    if (folder.empty()) folder = "/";
    // The comparison is purely textual, so another spelling of the same directory, through a link
    // or "..", is refused too.
    if (folder != dir) return refuse(s, "outside the data directory");
    name = s.substr(slash + 1);
  }
  if (const char* why = bad_plain_name(name)) return refuse(s, why);
  return std::string(name);
}

bool NamePattern::matches(std::string_view name) const {
  // The <= demands at least one middle character and keeps prefix and suffix from overlapping.
  // With "photo_" and ".png" (10 bytes), "photo_.png" fails and "photo_7.png" goes on to the check
  // of its middle, "7".
  if (name.size() <= prefix.size() + suffix.size()) return false;
  if (name.substr(0, prefix.size()) != prefix || name.substr(name.size() - suffix.size()) != suffix) return false;
  const std::string_view inner = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return inner.find_first_not_of(middle) == std::string_view::npos;
}

std::optional<std::string> resolve(std::string_view name, const NamePattern& pattern) {
  auto n = resolve(name);
  // The pattern is applied to the resolved name, so a full path can match as well as a plain one.
  if (n && !pattern.matches(*n)) return refuse(name, "not a name of the expected kind");
  return n;
}

std::string path_of(std::string_view name) {
  auto n = resolve(name);
  return n ? full(*n) : std::string();
}

namespace {

std::optional<std::string> resolve_as(std::string_view name, const NamePattern* pattern) {
  return pattern ? resolve(name, *pattern) : resolve(name);
}

bool exists_as(std::string_view name, const NamePattern* pattern) {
  auto n = resolve_as(name, pattern);
  if (!n) return false;
  struct stat st{};
  // lstat describes a link itself rather than its target, which lets the next line refuse it. A
  // missing file is simply false, without a log line.
  if (::lstat(full(*n).c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return refused(name, "a symbolic link");
  return S_ISREG(st.st_mode);
}

std::optional<std::vector<uint8_t>> read_all_as(std::string_view name, const NamePattern* pattern) {
  auto n = resolve_as(name, pattern);
  if (!n) return std::nullopt;
  // No following of a last-component link; no blocking on a FIFO planted under the name.
  const int fd = ::open(full(*n).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return refuse(name, "a symbolic link");
    if (errno != ENOENT) fail(name, "open", errno);
    return std::nullopt;
  }
  struct stat st{};
  // Stays empty until end of file is reached, so a partial read is never returned. An empty file
  // yields an empty vector, not none.
  std::optional<std::vector<uint8_t>> out;
  // These checks use the open descriptor, so they describe the very file being read even if the
  // name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    fail(name, "stat", errno);
  } else if (!S_ISREG(st.st_mode)) {
    refuse(name, "not a regular file");
  } else if (st.st_nlink > 1) {
    // A link count above one means the same data has another name, possibly outside the directory.
    refuse(name, "a hard link");
  } else if (st.st_size > kMaxFileBytes) {
    refuse(name, "file too large");
  } else {
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[1 << 16];
    for (;;) {
      const ssize_t r = ::read(fd, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        fail(name, "read", errno);
        break;
      }
      if (r == 0) {
        out = std::move(bytes);
        break;
      }
      // The file may have grown since fstat, so the limit is checked again before each append;
      // exactly 268435456 bytes still pass.
      if (bytes.size() + static_cast<size_t>(r) > static_cast<size_t>(kMaxFileBytes)) {
        refuse(name, "file too large");
        break;
      }
      bytes.insert(bytes.end(), buf, buf + r);
    }
  }
  ::close(fd);
  return out;
}

bool remove_as(std::string_view name, const NamePattern* pattern) {
  auto n = resolve_as(name, pattern);
  if (!n) return false;
  const std::string target = full(*n);
  struct stat st{};
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    return fail(name, "inspect", errno);
  }
  if (!S_ISREG(st.st_mode)) return refused(name, S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file");
  // ENOENT here means the file vanished after the lstat, which counts as success as well.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) return fail(name, "delete", errno);
  return true;
}

}  // namespace

bool write_all(std::string_view name, std::span<const uint8_t> bytes) {
  auto n = resolve(name);
  if (!n) return false;
  const std::string target = full(*n);
  struct stat st{};
  // A missing target is fine and skips this check, since the write then creates the file.
  if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return refused(name, S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file");

  std::string temp;
  const int fd = create_temporary(temp);
  if (fd < 0) return fail(name, "create a temporary file for", errno);
  // Names the first step that failed, or null while all is well. The rename runs only if it is
  // still null, so content that was not fully written and synced never replaces the old file.
  const char* step = nullptr;
  if (!write_fully(fd, bytes.data(), bytes.size())) step = "write";
  else if (::fsync(fd) != 0) step = "sync";
  // Saved before close can overwrite it; it matters only when step is set.
  int err = errno;
  // The descriptor is closed in every case, but a close error counts only if nothing failed
  // earlier, so the log names the first cause.
  if (::close(fd) != 0 && !step) {
    step = "close";
    err = errno;
  }
  // Both names are in one directory, so the rename swaps the file atomically: a reader finds the
  // old content or the new, never a mixture.
  if (!step && ::rename(temp.c_str(), target.c_str()) != 0) {
    step = "rename into place";
    err = errno;
  }
  if (step) {
    ::unlink(temp.c_str());
    return fail(name, step, err);
  }
  // The file is in place; without this sync a power cut could still bring back the old one.
  if (!sync_dir(DataDir::path())) return fail(name, "sync the directory after writing", errno);
  return true;
}

// A null pattern means that any name resolve accepts will do; the overloads below follow the same
// scheme.
bool exists(std::string_view name) { return exists_as(name, nullptr); }
bool exists(std::string_view name, const NamePattern& pattern) { return exists_as(name, &pattern); }
std::optional<std::vector<uint8_t>> read_all(std::string_view name) { return read_all_as(name, nullptr); }
std::optional<std::vector<uint8_t>> read_all(std::string_view name, const NamePattern& pattern) {
  return read_all_as(name, &pattern);
}
bool remove(std::string_view name) { return remove_as(name, nullptr); }
bool remove(std::string_view name, const NamePattern& pattern) { return remove_as(name, &pattern); }

}  // namespace files
}  // namespace eng
