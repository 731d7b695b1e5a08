// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The "Entry", "Exit" and "Effects" pages: what their controls show after
// loading, and the handlers that store each value the moment it changes.
// The widgets call these and never write a setting themselves.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "common/environment.h"
#include "platform/registry.h"
#include "settings/settings.h"

namespace lumadex::config {

inline constexpr int kEffectBoxes = 15;
// The effect check boxes' captions, numbered 1 to 15 (index 0 unused).
extern const std::array<const char*, kEffectBoxes + 1> kEffectCaptions;

inline constexpr int kSliderMin = 2;
inline constexpr int kSliderMax = 25;

// Everything the three pages show, as LoadSettingsControls sets it.
struct PageControls {
  int timerIndex = 0;       // 0 "On", 1 "Off - Fixed image"
  int backgroundIndex = 0;  // 0 "Black", 1 "Desktop color"
  int enterImageIndex = 0;  // 0 "None", 1 "Current Wallpaper", 2 "Next Image"
  bool setWallpaper = false;
  bool slideshowKeys = false;
  bool everyMonitor = false;
  int slider = kSliderMin;
  std::string seconds;
  bool showCommonPalette = false;  // only on an 8-bit display
  bool commonPalette = false;
  Int32 paneColor = 0;  // red in the low byte
  std::array<bool, kEffectBoxes + 1> effects{};  // by effect number
  bool stopChanging = false;
  bool animatePreview = false;
  std::string minutes;
};

// What the pages reach: the store, the environment (with the Loading flag)
// and the settings in memory.
struct PagesContext {
  const platform::Registry& registry;
  Environment& env;
  settings::SettingsValues& values;
  std::string profilePath;  // the initialisation file with the desktop colour
  // Told when a setting could not be stored, with the system's error
  // number; the window says so and shows the stored values again.
  std::function<void(int error)> writeFailed = {};
};

// Loads the saver settings group and gives what every control shows.
PageControls LoadSettingsControls(PagesContext& ctx);

// The seconds box's value: the text's leading number, rounded to 16 bits,
// held to 1..6000; 6000 when it does not fit in 16 bits.
Int16 SecondsFromText(const std::string& text);
// The minutes box's value: the same with 1..600.
Int16 MinutesFromText(const std::string& text);

// The settings handlers. Each returns at once while Loading is raised;
// otherwise it sets the value in memory and writes its setting.
class SettingsHandlers {
 public:
  explicit SettingsHandlers(PagesContext& ctx) : ctx_(ctx) {}

  void timerClicked(int index);
  void backgroundClicked(int index);
  void enterImageClicked(int index);
  void stopChangingClicked(bool checked);
  void setWallpaperClicked(bool checked);
  void commonPaletteClicked(bool checked);
  void animatePreviewClicked(bool checked);
  void everyMonitorClicked(bool checked);
  void slideshowKeysClicked(bool checked);
  void sliderClicked(int value);
  void secondsChanged(const std::string& text);
  void minutesChanged(const std::string& text);
  // Any effect check box: rebuilds and stores the effect list.
  void effectClicked(const std::array<bool, kEffectBoxes + 1>& checked);

 private:
  bool loading() const { return ctx_.env.loading; }
  void write(const std::string& name, const std::string& text);
  PagesContext& ctx_;
};

// Rebuilds the effect list and count from the checked boxes (by effect
// number) and writes "ChangeEffect" (each number and a blank) and then
// "EffectNumber".
void SaveEffects(PagesContext& ctx, const std::array<bool, kEffectBoxes + 1>& checked);

}  // namespace lumadex::config
