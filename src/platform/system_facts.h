// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Facts about the system that start-up gathers: display metrics, the system
// version, and whether paths exist.
#pragma once

#include <cstdint>
#include <string>

#include "common/numeric.h"

namespace lumadex::platform {

// What the display reports; a test double fills these in directly.
struct DisplayFacts {
  double logicalDpiX = 96.0;
  double logicalDpiY = 96.0;
  int bitsPerPixel = 24;  // bits per pixel times the number of colour planes
  int widthPx = 1024;     // primary screen, device pixels
  int heightPx = 768;
};

class DisplayInfo {
 public:
  virtual ~DisplayInfo() = default;
  virtual DisplayFacts facts() = 0;
};

class FixedDisplay : public DisplayInfo {
 public:
  explicit FixedDisplay(DisplayFacts f = {}) : f_(f) {}
  DisplayFacts facts() override { return f_; }
  DisplayFacts f_;
};

// Normalises bits per pixel: above 14 gives 24; 9 to 14 gives 8; 5 to 7 gives
// 4; 1, 2, 3, 4 and 8 stay.
Int16 NormaliseColorDepth(int bitsPerPixel);

// Twips per pixel for a logical DPI, rounded (1440 / DPI); 9 or less gives 12.
Int16 TwipsPerPixel(double dpi);

struct OsVersionInfo {
  Int16 version = 400;  // major * 100 + minor
  Int32 platform = 1;   // 1: the 95 family, 2: the NT family
};

// This platform answers as the 95 family (400, platform 1), so that the saver
// checks its own password.
OsVersionInfo ReadOsVersion();

// -1 when the path names an existing file or folder, 0 when it names nothing,
// and an error number when the look-up itself fails (52 bad name, 70
// permission denied, 57 device error).
Int16 PathExists(const std::string& path);

// True when the path names an existing regular file.
bool IsRegularFile(const std::string& path);

}  // namespace lumadex::platform
