// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/settings_pages.h"

#include <cerrno>
#include <cmath>

namespace lumadex::config {

// Index 0 is an empty placeholder, so an effect number 1..kEffectBoxes indexes its caption
// directly.
const std::array<const char*, kEffectBoxes + 1> kEffectCaptions = {
    "",
    "Horizontal Blind",
    "Vertical Blind",
    "Top-To-Bottom",
    "Bottom-To-Top",
    "Left-To-Right",
    "Right-To-Left",
    "Spiral In",
    "Dissolve",
    "Horizontal Ven Blind",
    "Vertical Ven Blind",
    "Center-Out Vertical",
    "Center-Out Horiz",
    "Center-In Vertical",
    "Center-In Horizontal",
    "Drop Paint",
};

namespace {

// A box's leading number held to 1..upper; a number too large for 16 bits
// counts as the upper limit.
Int16 BoundedFromText(const std::string& text, Int16 upper) {
  // When toInt16 gives no value, the result is the upper limit. Zero and negatives become 1. For
  // example, with an upper limit of 6000, "9000" gives 6000 and "-5" gives 1.
  std::optional<Int16> v = toInt16(leadingNumber(text));
  if (!v) return upper;
  if (*v <= 0) return 1;
  return *v > upper ? upper : *v;
}

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

}  // namespace

// Change time in seconds, held to 1..6000.
Int16 SecondsFromText(const std::string& text) { return BoundedFromText(text, 6000); }
// Stop-changing time in minutes, held to 1..600.
Int16 MinutesFromText(const std::string& text) { return BoundedFromText(text, 600); }

// Reads the saved settings into ctx.values, then turns each one into a control state. Values out
// of range fall back to the first option or to the slider's limits.
PageControls LoadSettingsControls(PagesContext& ctx) {
  settings::SettingsValues& v = ctx.values;
  settings::LoadSaverSettings(settings::SettingsSource{ctx.registry, ctx.profilePath}, ctx.env, v);
  PageControls c;
  c.backgroundIndex = isSet(v.backgroundIsDesktop) ? 1 : 0;
  // An unknown enter-image code shows as index 0, "None".
  c.enterImageIndex = (v.enterImage >= 0 && v.enterImage <= 2) ? v.enterImage : 0;
  c.timerIndex = v.timerOff == 1 ? 1 : 0;
  c.setWallpaper = isSet(v.setWallpaper);
  c.slideshowKeys = isSet(v.slideshowKeys);
  c.everyMonitor = isSet(v.picturesOnEveryMonitor);
  // The stored sensitivity is clamped to the slider's range for display only; ctx.values keeps the
  // stored number.
  c.slider = v.mouseSensitivity < kSliderMin ? kSliderMin : (v.mouseSensitivity > kSliderMax ? kSliderMax : v.mouseSensitivity);
  c.seconds = plainNumber(v.changeSeconds);
  // The common palette box appears only on an 8-bit display, and it is checked only when it
  // appears.
  c.showCommonPalette = ctx.env.screenColorDepth == 8;
  c.commonPalette = c.showCommonPalette && isSet(v.useCommonPalette);
  c.paneColor = v.backgroundColor;
  // Effect numbers sit at positions 1..effectCount, bounded by the list's size; numbers outside
  // 1..kEffectBoxes are skipped.
  for (int i = 1; i <= v.effectCount && i < static_cast<int>(v.effectList.size()); ++i) {
    const Int16 n = v.effectList[static_cast<size_t>(i)];
    if (n >= 1 && n <= kEffectBoxes) c.effects[static_cast<size_t>(n)] = true;
  }
  c.stopChanging = isSet(v.useGreenTime);
  c.animatePreview = isSet(v.animatePreview);
  c.minutes = plainNumber(v.greenTime);
  return c;
}

namespace {

// Stores one setting; a failure is told to the window, which shows what is
// stored, so a control never shows a value that was not kept.
bool store(PagesContext& ctx, const std::string& name, const std::string& text) {
  // errno is cleared so that a failed write that sets no error is reported as EIO, not as an old
  // errno.
  errno = 0;
  if (settings::WriteOwnSetting(ctx.registry, ctx.env, name, text)) return true;
  const int error = errno != 0 ? errno : EIO;
  if (ctx.writeFailed) ctx.writeFailed(error);
  return false;
}

}  // namespace

void SettingsHandlers::write(const std::string& name, const std::string& text) { store(ctx_, name, text); }

void SettingsHandlers::timerClicked(int index) {
  // Events fired while the controls are being filled are ignored, so loading never writes settings
  // back.
  if (loading()) return;
  ctx_.values.timerOff = index == 1 ? 1 : 0;
  write("EnterTimer", index == 1 ? "Off" : "On");
}

void SettingsHandlers::backgroundClicked(int index) {
  if (loading()) return;
  // The pane keeps its colour until the window opens again; the preview
  // child picks the new background up at its next cycle.
  if (index == 1) {
    ctx_.values.backgroundIsDesktop = kTrue16;
    // The desktop choice takes the desktop's colour; black stores colour 0.
    ctx_.values.backgroundColor = ctx_.values.desktopColor;
    write("Background", "Desktop");
  } else {
    ctx_.values.backgroundIsDesktop = kFalse16;
    ctx_.values.backgroundColor = 0;
    write("Background", "black");
  }
}

void SettingsHandlers::enterImageClicked(int index) {
  if (loading() || index < 0 || index > 2) return;
  static constexpr const char* kTexts[] = {"None", "Current", "Next"};
  ctx_.values.enterImage = static_cast<Int16>(index);
  // The index was checked to be 0..2 above, so it always selects one of the three texts.
  write("EnterImage", kTexts[index]);
}

void SettingsHandlers::stopChangingClicked(bool checked) {
  if (loading()) return;
  ctx_.values.useGreenTime = toFlag16(checked);
  write("UseGreenTime", TrueFalse(checked));
}

void SettingsHandlers::setWallpaperClicked(bool checked) {
  if (loading()) return;
  ctx_.values.setWallpaper = toFlag16(checked);
  write("SetWallpaper", TrueFalse(checked));
}

void SettingsHandlers::commonPaletteClicked(bool checked) {
  if (loading()) return;
  ctx_.values.useCommonPalette = toFlag16(checked);
  write("UseCommonPalette", TrueFalse(checked));
}

void SettingsHandlers::animatePreviewClicked(bool checked) {
  if (loading()) return;
  ctx_.values.animatePreview = toFlag16(checked);
  write("ShowPreview", TrueFalse(checked));
}

void SettingsHandlers::everyMonitorClicked(bool checked) {
  if (loading()) return;
  ctx_.values.picturesOnEveryMonitor = toFlag16(checked);
  write("PicturesOnEveryMonitor", TrueFalse(checked));
}

void SettingsHandlers::slideshowKeysClicked(bool checked) {
  if (loading()) return;
  ctx_.values.slideshowKeys = toFlag16(checked);
  write("SlideshowKeys", TrueFalse(checked));
}

void SettingsHandlers::sliderClicked(int value) {
  if (loading()) return;
  // The slider value is narrowed to 16 bits, and the stored text is that narrowed number.
  ctx_.values.mouseSensitivity = narrow16(value);
  write("MouseSensitivity", plainNumber(ctx_.values.mouseSensitivity));
}

void SettingsHandlers::secondsChanged(const std::string& text) {
  if (loading()) return;
  // What is stored is the bounded number, not the raw text. For example, "0" stores "1".
  ctx_.values.changeSeconds = SecondsFromText(text);
  write("SCTime", plainNumber(ctx_.values.changeSeconds));
}

void SettingsHandlers::minutesChanged(const std::string& text) {
  if (loading()) return;
  ctx_.values.greenTime = MinutesFromText(text);
  write("GreenTime", plainNumber(ctx_.values.greenTime));
}

void SettingsHandlers::effectClicked(const std::array<bool, kEffectBoxes + 1>& checked) {
  if (loading()) return;
  SaveEffects(ctx_, checked);
}

// Rebuilds the effect list from the checked boxes. For example, with boxes 2 and 8 checked, the
// text is "2 8 ", effectCount is 2 and effectList[1..2] is 2, 8. List slots beyond the new count
// keep their old numbers.
void SaveEffects(PagesContext& ctx, const std::array<bool, kEffectBoxes + 1>& checked) {
  settings::SettingsValues& v = ctx.values;
  v.effectCount = 0;
  std::string text;
  for (int i = 1; i <= kEffectBoxes; ++i) {
    if (!checked[static_cast<size_t>(i)]) continue;
    text += plainNumber(i) + " ";
    ++v.effectCount;
    v.effectList[static_cast<size_t>(v.effectCount)] = static_cast<Int16>(i);
  }
  // The count is written only after the list text was stored, so a failed list write leaves the
  // stored count unchanged.
  if (store(ctx, "ChangeEffect", text)) store(ctx, "EffectNumber", plainNumber(v.effectCount));
}

}  // namespace lumadex::config
