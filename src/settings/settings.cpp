// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <algorithm>
#include <optional>

#include "common/text.h"
#include "platform/password.h"
#include "platform/profile.h"
#include "platform/system_facts.h"

namespace lumadex::settings {
namespace {

using platform::kDesktopKey;
using platform::ReadRegistryValue;
using platform::RegRoot;

// A whole number read from a text, rounded (halves to even), then limited to
// [lo, hi]; nothing only when the rounded number cannot even be held (such
// texts then take the nearer limit, so a huge number still reads sensibly).
Int16 limitedInt(const std::string& text, int lo, int hi) {
  double r = roundHalfEven(leadingNumber(text));
  if (!(r >= lo)) r = lo;  // also catches NaN
  if (r > hi) r = hi;
  return static_cast<Int16>(r);
}

}  // namespace

std::string ReadOwnSetting(const platform::Registry& reg, const Environment& env, const std::string& name,
                           const std::string& def) {
  return platform::ReadAppSetting(reg, env.appName, env.settingsSection, name, def);
}

bool WriteOwnSetting(const platform::Registry& reg, const Environment& env, const std::string& name,
                     const std::string& text) {
  return platform::WriteAppSetting(reg, env.appName, env.settingsSection, name, text);
}

std::optional<bool> JudgeTrueYesOrMinusOne(const std::string& text) {
  std::string up = upperAscii(text);
  if (up == "TRUE" || up == "YES") return true;
  auto n = toInt16(leadingNumber(text));
  if (!n) return std::nullopt;
  return *n == -1;
}

bool JudgeAutoPreview(const std::string& text) {
  std::string up = upperAscii(text);
  return up == "TRUE" || up == "YES" || up == "1" || up == "-1" || up == "ON";
}

bool JudgeSetWallpaper(const std::string& text) {
  std::string up = upperAscii(text);
  return text == "1" || text == "-1" || up == "TRUE" || up == "YES";
}

Int32 ParseDesktopColor(std::string text) {
  // The first part runs up to and including the first space, the second up
  // to and including the next one; the third is the rest.
  auto takePart = [&text]() {
    size_t sp = text.find(' ');
    std::string part = sp == std::string::npos ? text : text.substr(0, sp + 1);
    text = sp == std::string::npos ? std::string() : text.substr(sp + 1);
    return part;
  };
  auto channel = [](const std::string& s) {
    auto v = toInt32(leadingNumber(s));
    return v ? *v : 0;
  };
  long long red = channel(takePart());
  long long green = channel(takePart());
  long long blue = channel(text);
  return static_cast<Int32>(red + 256 * green + 65536 * blue);
}

std::array<Int16, 16> ParseEffectList(std::string text, Int16 effectCount) {
  std::array<Int16, 16> list{};
  auto number = [](const std::string& s) -> Int16 {
    auto v = toInt16(leadingNumber(s));
    return v ? *v : 0;
  };
  int count = std::clamp<int>(effectCount, 0, 15);
  for (int pos = 1; pos <= count - 1; ++pos) {
    size_t sp = text.find(' ');
    if (sp == std::string::npos) {
      list[pos] = number(text);
      text.clear();
    } else {
      list[pos] = number(text.substr(0, sp + 1));
      text.erase(0, sp + 1);
    }
  }
  list[count] = number(text);
  return list;
}

void LoadGeneralSettings(const SettingsSource& src, const Environment& env, SettingsValues& v) {
  const auto& reg = src.registry;
  auto own = [&](const char* name, const char* def) { return ReadOwnSetting(reg, env, name, def); };

  // 1. Gamma, single precision; outside 0.01..2 it is 1.
  {
    float g = static_cast<float>(leadingNumber(own("GammaCorrection", "1.0")));
    if (!(g >= 0.01f) || g > 2.0f) g = 1.0f;
    v.gammaCorrection = g;
  }
  // 2. Default origin, limited to the screen.
  v.defaultOriginY = limitedInt(own("DefaultWallpaperOriginY", "0"), 0, std::max<int>(0, env.screenHeightPx));
  v.defaultOriginX = limitedInt(own("DefaultWallpaperOriginX", "0"), 0, std::max<int>(0, env.screenWidthPx));
  // 3. Desktop colour from the initialisation file, at most 80 characters.
  {
    std::string bg = platform::ReadProfileString(src.profilePath, "Colors", "Background", "192 192 192");
    if (bg.size() > 80) bg.resize(80);
    v.desktopColor = ParseDesktopColor(bg);
  }
  // 4, 5. Flags that read as true when they cannot be judged.
  v.animatePreview = toFlag16(JudgeTrueYesOrMinusOne(own("ShowPreview", "True")).value_or(true));
  v.useGreenTime = toFlag16(JudgeTrueYesOrMinusOne(own("UseGreenTime", "False")).value_or(true));
  // 6. Minutes, not limited on reading; a number that does not fit 16 bits
  // skips the step.
  if (auto g = toInt16(leadingNumber(own("greentime", "60")))) v.greenTime = *g;
  // 7. Only the configuration window uses these.
  if (env.runMode == RunMode::Configure) {
    if (auto t = JudgeTrueYesOrMinusOne(own("TruncateFileName", "False"))) v.truncateFileName = toFlag16(*t);
    v.autoPreview = toFlag16(JudgeAutoPreview(own("AutoPreview", "FALSE")));
  }
  // 8, 9. Sounds.
  v.defaultSoundFile = own("DefaultSoundFile", "");
  v.soundPath = ReadOwnSetting(reg, env, "SoundPath", env.installPath);
}

void LoadSaverSettings(const SettingsSource& src, const Environment& env, SettingsValues& v) {
  const auto& reg = src.registry;
  auto own = [&](const char* name, const char* def) { return ReadOwnSetting(reg, env, name, def); };

  // 1. Exactly "Desktop" (same case) gives the desktop colour; anything else black.
  bool desktop = own("Background", "Desktop") == "Desktop";
  v.backgroundIsDesktop = toFlag16(desktop);
  v.backgroundColor = desktop ? v.desktopColor : 0;
  // 2. How many effects are chosen.
  v.effectCount = limitedInt(own("EffectNumber", "15"), 0, 15);
  // 3. Painting goes to the full screen.
  v.paintTarget = 1;
  // 4. The chosen effects.
  v.effectList = ParseEffectList(own("ChangeEffect", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"), v.effectCount);
  // 5. The first image.
  {
    std::string e = own("EnterImage", "Next");
    v.enterImage = e == "None" ? 0 : e == "Next" ? 2 : 1;
  }
  // 6. Change timer on or off.
  v.timerOff = upperAscii(own("EnterTimer", "On")) == "OFF" ? 1 : 0;
  // 7. Mouse movement needed to end the saver.
  v.mouseSensitivity = limitedInt(own("MouseSensitivity", "6"), 2, 25);
  // 8. The desktop's password switch. A store that cannot be read is never
  // taken to mean "no password".
  {
    std::string text = ReadRegistryValue(reg, RegRoot::CurrentUser, kDesktopKey, "ScreenSaveUsePassword");
    const bool lost = reg.currentUser.snapshot().find(kDesktopKey, platform::kPasswordLostValue) != nullptr;
    if (lost || (text.empty() && reg.currentUser.health() == platform::StoreHealth::Damaged)) {
      v.usePassword = 1;
    } else {
      double n = leadingNumber(text);
      auto i = toInt16(n);
      v.usePassword = i ? *i : (n != 0.0 ? 1 : 0);
    }
  }
  // 9. Seconds between images: 0 or below is 1, above 6000 is 6000.
  v.changeSeconds = limitedInt(own("SCTime", "20"), 1, 6000);
  // 10, 11.
  v.setWallpaper = toFlag16(JudgeSetWallpaper(own("SetWallpaper", "False")));
  v.useCommonPalette = toFlag16(JudgeSetWallpaper(own("UseCommonPalette", "False")));
  // Pictures on every monitor (on unless switched off) and the slideshow keys.
  v.picturesOnEveryMonitor = toFlag16(JudgeSetWallpaper(own("PicturesOnEveryMonitor", "True")));
  v.slideshowKeys = toFlag16(JudgeSetWallpaper(own("SlideshowKeys", "False")));
  v.syncFoldersAtStart = toFlag16(JudgeSetWallpaper(own("SyncFoldersAtStart", "False")));
}

namespace {

Int16 desktopNumber(const platform::Registry& reg, const char* name) {
  auto v = toInt16(leadingNumber(ReadRegistryValue(reg, RegRoot::CurrentUser, kDesktopKey, name)));
  return v ? *v : 0;
}

}  // namespace

Int16 ReadTileWallpaper(const platform::Registry& reg) { return desktopNumber(reg, "TileWallpaper"); }
Int16 ReadWallpaperOriginX(const platform::Registry& reg) { return desktopNumber(reg, "WallpaperOriginX"); }
Int16 ReadWallpaperOriginY(const platform::Registry& reg) { return desktopNumber(reg, "WallpaperOriginY"); }

std::string ReadCurrentWallpaper(const platform::Registry& reg) {
  std::string w = ReadRegistryValue(reg, RegRoot::CurrentUser, kDesktopKey, "Wallpaper");
  if (w.empty() || !platform::IsRegularFile(w)) return "(None)";
  return w;
}

}  // namespace lumadex::settings
