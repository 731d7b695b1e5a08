// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/small_dialog_rules.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace lumadex::config {

// With several rows selected the frame caption is plural and the note is shown; with one row the
// caption is singular and the note is empty and hidden.
DeleteFormTexts DeleteFormTextsFor(bool severalSelected) {
  if (severalSelected) return {"Delete Image Files", "Multiple files selected", true};
  return {"Delete Image File", "", false};
}

// Cancel or Esc (ok false) gives Cancel whatever the radio buttons say; only on OK does queueOnly
// pick between the two delete choices.
queue::DeleteChoice DeleteChoiceOf(bool ok, bool queueOnly) {
  if (!ok) return queue::DeleteChoice::Cancel;
  return queueOnly ? queue::DeleteChoice::QueueOnly : queue::DeleteChoice::QueueAndDisk;
}

const char* const kGammaInstructions =
    "When images are consistently too dark or too light on your monitor, you can choose to have a correction "
    "applied to every image when it is displayed.  There will be a slightly longer time to display the image as "
    "Lumadex32 applies the correction.  To determine the proper Gamma value, move the scroll bar until the center "
    "grey area below matches the area around it as closely as possible.";
const char* const kGammaFewColorsWarning =
    "  At monitor color depths less than 256 colors, the target will not correctly indicate the gamma "
    "correction.  Experiment with various values.";
const char* const kGammaFileMissing =
    "Could not find gamma.pcx, the calibration file.  The gamma value will still apply, but there will not be a "
    "visual indicator for the adjustment";

// screenColorDepth is in bits per pixel, so a depth below 8 means fewer than 256 colours. The
// warning starts with two blanks so it reads as a further sentence of the same paragraph.
std::string GammaInstructions(int screenColorDepth) {
  std::string text = kGammaInstructions;
  if (screenColorDepth < 8) text += kGammaFewColorsWarning;
  return text;
}

// For example, 1.234 gives 123.4, which rounds to 123; 0.004 gives 0.4, rounds to 0 and shows as
// 1; 2.5 gives 250 and shows as 199. Writing the test as !(v >= 1) also sends a NaN to 1.
int GammaSliderValue(float gamma) {
  // A stored value outside the slider's range shows at the nearest end.
  const double v = roundHalfEven(static_cast<double>(gamma) * 100.0);
  if (!(v >= 1)) return 1;
  if (v > 199) return 199;
  return static_cast<int>(v);
}

// Two decimals, so 1 gives "1.00" and 0.5 gives "0.50"; this is the text the box shows and the
// dialog stores.
std::string GammaText(double gamma) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", gamma);
  return buf;
}

// The limits are checked on the float. "1.5" gives 1.5, while "2.5" or "0.005" gives 1.0, the
// value that applies no correction.
float GammaOfText(const std::string& text) {
  const float g = static_cast<float>(leadingNumber(text));
  if (g < 0.01f || g > 1.99f) return 1.0f;
  return g;
}

// std::to_string gives the plain whole number with no grouping, so -5 gives "-5" and 1200 gives
// "1200".
std::string OriginBoxText(Int16 value) { return std::to_string(value); }

namespace {

// The text to put back into the box, and the 16-bit value kept in memory.
struct LimitedBox {
  std::string text;
  Int16 value;
};

// The typed text is kept unless its number lies outside ±32000. For example, "40000" becomes text
// "32000" with value 32000, and "-99999" becomes "-32000". Should toInt16 give no value, the value
// is 0.
LimitedBox LimitBox(const std::string& typed) {
  LimitedBox box{typed, 0};
  double n = leadingNumber(typed);
  if (n > 32000) {
    box.text = "32000";
    n = 32000;
  } else if (n < -32000) {
    box.text = "-32000";
    n = -32000;
  }
  box.value = toInt16(n).value_or(0);
  return box;
}

}  // namespace

// The stored texts come from the limited texts, so typing "99999" stores "32000". Typing "0" or
// "-20" gives x 0 or -20 in memory but an empty stored text.
OriginAnswer OriginOk(const std::string& left, const std::string& top) {
  const LimitedBox l = LimitBox(left), t = LimitBox(top);
  OriginAnswer a;
  a.leftText = l.text;
  a.topText = t.text;
  a.x = l.value;
  a.y = t.value;
  a.storedX = leadingNumber(l.text) < 1 ? std::string() : l.text;
  a.storedY = leadingNumber(t.text) < 1 ? std::string() : t.text;
  return a;
}

// lineBreak goes before and after the folder, so the folder sits on its own line between the
// sentence's two halves.
std::string TempFolderText(const std::string& folder, const std::string& lineBreak) {
  return std::string("Lumadex32 uses a temporary BMP file called OSTREL32.BMP to ") +
         "provide Windows with the file format it needs to make " +
         "a wallpaper image.  That file is currently maintained in " + "the " + lineBreak + folder + lineBreak +
         " folder, but you can modify that with the Change button below.";
}

// The error_code overload makes a failing check return false instead of throwing. An empty working
// folder keeps the folder in use without checking the disk at all.
std::string TempFolderAfterOk(const std::string& working, const std::string& inUse) {
  std::error_code ec;
  if (!working.empty() && std::filesystem::is_directory(working, ec)) return working;
  return inUse;
}

}  // namespace lumadex::config
