// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system_facts.h"

#include <cerrno>
#include <sys/stat.h>

namespace lumadex::platform {

// Worked cases: 32 and 16 become 24, 12 becomes 8, 6 becomes 4, 0 or any negative becomes 1, and
// 1, 2, 3, 4 and 8 fall through unchanged; 24 set by the first test matches none of the later
// ones.
Int16 NormaliseColorDepth(int bpp) {
  if (bpp > 14) bpp = 24;
  if (bpp >= 9 && bpp <= 14) bpp = 8;
  if (bpp >= 5 && bpp <= 7) bpp = 4;
  if (bpp < 1) bpp = 1;
  return static_cast<Int16>(bpp);
}

Int16 TwipsPerPixel(double dpi) {
  // The negated test also catches NaN as well as zero and negative values.
  if (!(dpi > 0)) return 12;
  auto t = toInt16(1440.0 / dpi);
  // 96 DPI gives 1440/96 = 15 and 144 DPI gives 10, but 160 DPI gives 9 and falls back to 12, as
  // does any quotient toInt16 refuses.
  if (!t || *t <= 9) return 12;
  return *t;
}

OsVersionInfo ReadOsVersion() { return {400, 1}; }

Int16 PathExists(const std::string& path) {
  if (path.empty()) return 0;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return -1;
  // errno is read straight after the failed stat. ENOENT and ENOTDIR mean nothing is there, while
  // ELOOP is counted as a bad name.
  switch (errno) {
    case ENOENT:
    case ENOTDIR: return 0;
    case ENAMETOOLONG:
    case EINVAL: return 52;
    case EACCES:
    case EPERM: return 70;
    case ELOOP: return 52;
    default: return 57;
  }
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace lumadex::platform
