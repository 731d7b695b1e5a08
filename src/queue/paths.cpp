// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/paths.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/numeric.h"
#include "common/text.h"
#include "queue/file_errors.h"

namespace lumadex::queue {

void SplitPath(const std::string& path, PathParts& parts) {
  std::string rest = path;
  std::string folder;
  // A leading "/" moves into folder, so "/a/b.jpg" leaves rest "a/b.jpg" with folder "/", then the
  // loop makes folder "/a/" and rest "b.jpg".
  const bool rooted = !rest.empty() && rest[0] == '/';
  if (rooted) {
    rest.erase(0, 1);
    folder = "/";
  } else if (rest.find('/') != std::string::npos) {
    // A bare name such as "x.png" goes on with an empty folder; only a relative path that holds a
    // "/" stops here.
    return;
  }
  for (size_t slash; (slash = rest.find('/')) != std::string::npos;) {
    folder += rest.substr(0, slash + 1);
    rest.erase(0, slash + 1);
  }
  std::string base = rest;
  std::string ext;
  // The extension is what follows the last dot, whatever its length (".jpeg",
  // ".tiff", ".webp" as well as ".bmp"); a name that starts with its only
  // dot has none.
  const size_t dot = rest.rfind('.');
  // dot > 0 keeps ".profile" whole, and dot + 1 < size keeps a trailing dot out; for "b.jpg", dot
  // is 1, giving base "b" and ext "jpg".
  if (dot != std::string::npos && dot > 0 && dot + 1 < rest.size()) {
    base = rest.substr(0, dot);
    ext = rest.substr(dot + 1);
  }
  parts.folder = folder;
  parts.baseName = base;
  parts.extension = ext.empty() ? "" : "." + ext;
  parts.fileName = base + "." + ext;
  parts.fullPath = parts.folder + parts.fileName;
}

int FileExists(const std::string& path) {
  const std::string p = trimBlanks(path);
  // An empty trimmed name or a "*" or "?" pattern is answered as not found without asking the file
  // system.
  if (p.empty() || p.find_first_of("*?") != std::string::npos) return 53;
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) {
    // A missing file, or a path part that is not a folder, counts as not found; any other lookup
    // failure is turned into a file error number.
    if (errno == ENOENT || errno == ENOTDIR) return 53;
    return FileErrorNumberFromErrno(errno, FileErrorSubject::File);
  }
  // A folder or device that exists still answers 53, the not-found value.
  return S_ISREG(st.st_mode) ? -1 : 53;
}

int ImageTypeOf(std::string& extension) {
  // The caller's string is upper-cased, so ".jpg" and ".Jpg" both match ".JPG" and the caller
  // afterwards holds ".JPG".
  extension = upperAscii(extension);
  struct Row {
    const char* ext;
    int code;
  };
  static constexpr Row kTypes[] = {{".TIF", 1},  {".TIFF", 1}, {".TGA", 2}, {".BMP", 3},  {".RLE", 3},
                                   {".GIF", 4},  {".PCX", 6},  {".JPG", 7}, {".JPEG", 7}, {".JPE", 7},
                                   {".JFIF", 7}, {".ICO", 8},  {".PNG", 10}, {".WEBP", 11},
                                   {".AVIF", 12}, {".HEIC", 13}, {".HEIF", 13}, {".HIF", 13},
                                   {".JXL", 14}};
  // Several extensions share a code, for example ".JPG", ".JPEG", ".JPE" and ".JFIF" all give 7;
  // anything not in the table gives 0.
  for (const Row& r : kTypes)
    if (extension == r.ext) return r.code;
  return 0;
}

std::string QueueLabelText(const std::string& name, int n, int count) {
  // With n = 3 and count = 10 the label reads "(3 of 10 Files)"; with n = 0 or n = 10 it reads
  // "(10 Files)".
  const std::string countText =
      (n != 0 && n != count) ? plainNumber(n) + " of " + plainNumber(count) : plainNumber(count);
  return "Queue: " + name + " (" + countText + " Files)";
}

}  // namespace lumadex::queue
