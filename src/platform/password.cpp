// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/password.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/numeric.h"
#include "platform/file_store.h"

namespace lumadex::platform {
namespace {

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The stored hash, or nothing; `damaged` tells whether the store was read whole.
std::string storedHash(const Registry& reg, bool& damaged) {
  RegistryStore& store = reg.currentUser;
  RegTree tree = store.snapshot();
  damaged = store.health() == StoreHealth::Damaged;
  const RegValue* v = tree.find(kDesktopKey, kPasswordHashValue);
  if (!v) return {};
  auto nul = std::find(v->data.begin(), v->data.end(), std::uint8_t{0});
  return std::string(v->data.begin(), nul);
}

bool passwordLost(const Registry& reg) {
  return reg.currentUser.snapshot().find(kDesktopKey, kPasswordLostValue) != nullptr;
}

bool looksLikeHash(const std::string& hash) { return hash.rfind("$argon2id$", 0) == 0; }

bool checkHash(const std::string& hash, std::string_view password) {
  if (!looksLikeHash(hash) || !sodiumReady()) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

// The kept copy's hash, or "" when there is none.
std::string readCopy(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Keeps `hash` as the copy; an empty hash removes the copy.
bool writeCopy(const std::string& path, const std::string& hash) {
  if (path.empty()) return true;
  if (hash.empty()) return std::remove(path.c_str()) == 0 || readCopy(path).empty();
  if (readCopy(path) == hash) return true;
  return WriteFileAtomic(path, hash + "\n");
}

bool mentionsPasswordSetting(const std::string& line) {
  const std::string upper = upperAscii(line);
  return upper.find(upperAscii(kUsePasswordValue)) != std::string::npos ||
         upper.find(upperAscii(kPasswordHashValue)) != std::string::npos;
}

}  // namespace

void RecordPasswordDamage(RegTree& recovered, const std::vector<std::string>& lostLines) {
  if (std::none_of(lostLines.begin(), lostLines.end(), mentionsPasswordSetting)) return;
  if (recovered.find(kDesktopKey, kUsePasswordValue) && recovered.find(kDesktopKey, kPasswordHashValue)) return;
  recovered.set(kDesktopKey, kPasswordLostValue, RegValue::fromDword(1));
}

ScreenSaverPassword::ScreenSaverPassword(const Registry& reg, std::string copyPath)
    : reg_(reg), copyPath_(std::move(copyPath)) {}

bool ScreenSaverPassword::isSet() const {
  bool damaged = false;
  return !storedHash(reg_, damaged).empty() || damaged || passwordLost(reg_) || !readCopy(copyPath_).empty();
}

bool ScreenSaverPassword::protectionOn() const {
  std::string text = ReadRegistryValue(reg_, RegRoot::CurrentUser, kDesktopKey, kUsePasswordValue);
  if (text.empty() && reg_.currentUser.health() == StoreHealth::Damaged) return true;
  if (passwordLost(reg_)) return true;
  return leadingNumber(text) != 0.0;
}

bool ScreenSaverPassword::setProtection(bool on) const {
  return reg_.currentUser.setValue(kDesktopKey, kUsePasswordValue, RegValue::fromDword(on ? 1 : 0));
}

bool ScreenSaverPassword::verify(std::string_view password) const {
  bool damaged = false;
  std::string hash = storedHash(reg_, damaged);
  const bool lost = passwordLost(reg_);
  // A line the reader skipped elsewhere in the store costs nothing: the
  // hash it did read is the password.
  if (!lost && looksLikeHash(hash)) return checkHash(hash, password);
  if (!damaged && !lost && !hash.empty()) return false;  // a value that is no hash of ours
  // No hash could be read: the store is damaged, or was emptied or lost
  // (a crash, a full disk, a reset by hand). The copy of the last password
  // set is the password then; only with no copy either is none set.
  const std::string copy = readCopy(copyPath_);
  if (!copy.empty()) return checkHash(copy, password);
  return !damaged && !lost;
}

bool ScreenSaverPassword::refreshCopy() const {
  bool damaged = false;
  std::string hash = storedHash(reg_, damaged);
  if (damaged || passwordLost(reg_) || !looksLikeHash(hash)) return true;
  return writeCopy(copyPath_, hash);
}

ChangeResult ScreenSaverPassword::change(std::string_view oldPassword, std::string_view newPassword,
                                         std::string_view confirmation) const {
  if (newPassword != confirmation) return ChangeResult::Mismatch;
  bool damaged = false;
  std::string hash = storedHash(reg_, damaged);
  if (damaged) return ChangeResult::StoreFailed;
  const bool lost = passwordLost(reg_);
  if (!lost && !hash.empty() && !verify(oldPassword)) return ChangeResult::WrongOld;
  auto clearLoss = [&] { return !lost || reg_.currentUser.deleteValue(kDesktopKey, kPasswordLostValue); };
  if (newPassword.empty()) {
    return reg_.currentUser.deleteValue(kDesktopKey, kPasswordHashValue) && clearLoss() && writeCopy(copyPath_, {})
               ? ChangeResult::Changed
               : ChangeResult::StoreFailed;
  }
  if (!sodiumReady()) return ChangeResult::HashFailed;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, newPassword.data(), newPassword.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return ChangeResult::HashFailed;
  bool ok = reg_.currentUser.setValue(kDesktopKey, kPasswordHashValue, RegValue::fromString(out)) && clearLoss() &&
            writeCopy(copyPath_, out);
  sodium_memzero(out, sizeof out);
  return ok ? ChangeResult::Changed : ChangeResult::StoreFailed;
}

std::chrono::milliseconds WrongAnswerDelay(int failures) {
  if (failures <= 0) return std::chrono::milliseconds(0);
  // 1 s, 2 s, 4 s, 8 s, then 8 s for every further failure.
  int shift = std::min(failures - 1, 3);
  return std::chrono::milliseconds(1000 << shift);
}

std::string PasswordCopyPath() {
  const std::string store = UserStorePath();
  const size_t slash = store.rfind('/');
  return (slash == std::string::npos ? std::string(".") : store.substr(0, slash)) + "/password.hash";
}

void WipeSecret(std::string& s) {
  if (!s.empty()) sodium_memzero(s.data(), s.size());
  s.clear();
}

}  // namespace lumadex::platform
