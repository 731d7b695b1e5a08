// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_store.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/reg_format.h"

namespace lumadex::platform {
namespace {

std::string homeDir() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : "/";
}

std::string xdgDir(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && *v == '/') return v;
  return homeDir() + fallback;
}

std::string parentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool readAll(int fd, std::string& out) {
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return true;
    out.append(buf, static_cast<size_t>(r));
  }
}

// Holds an exclusive lock on "<path>.lock" for its lifetime.
class LockFile {
 public:
  explicit LockFile(const std::string& path) {
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~LockFile() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// True for the name mkostemp gives a temporary file of `base`: the base, a
// dot and six letters or digits.
bool isTemporaryName(std::string_view name, std::string_view base) {
  constexpr size_t kRandom = 6;
  if (name.size() != base.size() + 1 + kRandom || name.substr(0, base.size()) != base || name[base.size()] != '.')
    return false;
  for (char c : name.substr(base.size() + 1))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Removes the temporary files a writer of the store left when it died
// between creating and renaming one (kill -9, a power cut). Runs under the
// store's lock, which every writer holds from creating its temporary file
// to renaming it, so none of them is being written now. As a second guard
// against a writer that does not take the lock, only regular files of this
// user untouched for a minute go: a write takes milliseconds.
void removeStaleTemporaries(const std::string& path) {
  constexpr time_t kStaleSeconds = 60;
  const std::string dir = parentOf(path);
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const int dfd = ::dirfd(d);
  const time_t now = std::time(nullptr);
  while (const dirent* e = ::readdir(d)) {
    if (!isTemporaryName(e->d_name, base)) continue;
    struct stat st;
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || now - st.st_mtim.tv_sec < kStaleSeconds) continue;
    ::unlinkat(dfd, e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

std::string UserConfigDir() { return xdgDir("XDG_CONFIG_HOME", "/.config") + "/lumadex32"; }
std::string UserDataDir() { return xdgDir("XDG_DATA_HOME", "/.local/share") + "/lumadex32"; }
std::string DefaultUserStorePath() { return UserConfigDir() + "/user.reg"; }

bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = parentOf(dir);
  if (parent != dir && !MakeDirs(parent)) return false;
  return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes, unsigned mode) {
  std::string dir = parentOf(path);
  if (!MakeDirs(dir)) return false;
  std::string tmpl = path + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);  // created with mode 0600
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(name.data(), path.c_str()) == 0;
  if (!ok) {
    const int err = errno;  // what went wrong, for the message; the clean-up must not change it
    ::unlink(name.data());
    errno = err;
    return false;
  }
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

FileRegistryStore::FileRegistryStore(std::string path, std::string rootName, DamageRule onDamage)
    : path_(std::move(path)), rootName_(upperAscii(rootName)), onDamage_(std::move(onDamage)) {}

void FileRegistryStore::refresh() {
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    cache_ = RegTree{};
    stamp_ = Stamp{};
    lostLines_.clear();
    loaded_ = true;
    health_ = err == ENOENT ? StoreHealth::Missing : StoreHealth::Damaged;
    return;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    cache_ = RegTree{};
    lostLines_.clear();
    health_ = StoreHealth::Damaged;
    loaded_ = true;
    return;
  }
  Stamp s{st.st_dev, st.st_ino, st.st_size,
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
  if (loaded_ && s == stamp_ && health_ != StoreHealth::Missing) {
    ::close(fd);
    return;
  }
  std::string bytes;
  bool readOk = readAll(fd, bytes);
  ::close(fd);
  ParsedRegFile parsed = ParseRegFile(bytes);
  auto it = parsed.roots.find(rootName_);
  cache_ = it == parsed.roots.end() ? RegTree{} : std::move(it->second);
  lostLines_ = std::move(parsed.lostLines);
  health_ = readOk && parsed.intact ? StoreHealth::Intact : StoreHealth::Damaged;
  stamp_ = s;
  loaded_ = true;
}

RegTree FileRegistryStore::snapshot() {
  refresh();
  return cache_;
}

StoreHealth FileRegistryStore::health() {
  refresh();
  return health_;
}

template <typename Edit>
bool FileRegistryStore::modify(Edit edit) {
  if (!MakeDirs(parentOf(path_))) return false;
  LockFile lock(path_);
  if (!lock.held()) return false;
  removeStaleTemporaries(path_);
  loaded_ = false;  // read afresh under the lock
  refresh();
  RegTree next = cache_;
  edit(next);
  if (next == cache_) return true;  // nothing changes: the file stays as it is
  if (health_ == StoreHealth::Damaged) {
    // Keep what could not be read before the store is rewritten from the
    // part that could, so that nothing is lost for good.
    std::string backup = path_ + ".damaged";
    int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
      std::string bytes;
      bool ok = readAll(in, bytes);
      ::close(in);
      if (ok) WriteFileAtomic(backup + "-" + std::to_string(std::time(nullptr)), bytes);
    }
    if (onDamage_) onDamage_(next, lostLines_);
  }
  if (!WriteFileAtomic(path_, FormatRegFile(next, rootName_))) return false;
  loaded_ = false;
  refresh();
  return true;
}

bool FileRegistryStore::setValue(std::string_view key, std::string_view name, const RegValue& v) {
  if (!RepresentableKeyPath(key) || !RepresentableValueName(name)) return false;
  return modify([&](RegTree& t) { t.set(key, name, v); });
}

bool FileRegistryStore::deleteValue(std::string_view key, std::string_view name) {
  return modify([&](RegTree& t) { t.erase(key, name); });
}

bool FileRegistryStore::merge(const RegTree& from) {
  for (const auto& [k, key] : from.keys) {
    if (!RepresentableKeyPath(key.path)) return false;
    for (const auto& [n, nv] : key.values)
      if (!RepresentableValueName(nv.first)) return false;
  }
  return modify([&](RegTree& t) {
    for (const auto& [k, key] : from.keys) {
      if (!t.hasKey(key.path)) t.keys.try_emplace(key.path, RegKey{key.path, {}});
      for (const auto& [n, nv] : key.values) t.set(key.path, nv.first, nv.second);
    }
  });
}

}  // namespace lumadex::platform

namespace lumadex::platform {

std::string MachineStorePath(const std::string& programDir, const std::string& buildTreeStore) {
  const char* env = std::getenv("LUMADEX32_MACHINE_STORE");
  if (env && *env) return env;
  std::string installed = programDir + "/../share/lumadex32/machine.reg";
  struct stat st;
  if (::stat(installed.c_str(), &st) == 0) return installed;
  return buildTreeStore;
}

std::string ProgramPath() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string ProgramDir() {
  std::string p = ProgramPath();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string(".") : p.substr(0, slash);
}

std::string UserStorePath() {
  const char* env = std::getenv("LUMADEX32_USER_STORE");
  if (env && *env) return env;
  return DefaultUserStorePath();
}

}  // namespace lumadex::platform
