// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/chooser_rules.h"

#include <cctype>

#include "common/text.h"
#include "config/help_contexts.h"
#include "queue/paths.h"

namespace lumadex::config {

const std::vector<FileType>& ImageFileTypes() {
  // The first entry joins every pattern; the relink chooser reuses only that entry.
  static const std::vector<FileType> types = {
      {"All Bitmaps",
       "*.BMP;*.GIF;*.PCX;*.TGA;*.TIF;*.JPG;*.PNG;*.RLE;*.ICO;*.JPEG;*.JPE;*.JFIF;*.TIFF;*.WEBP;*.AVIF;*.HEIC;"
       "*.HEIF;*.HIF;*.JXL"},
      {"Windows Bitmap .BMP", "*.BMP"},
      {"Compuserve .GIF", "*.GIF"},
      {"ZSoft .PCX", "*.PCX"},
      {"Targa .TGA", "*.TGA"},
      {"Tagged Info .TIF", "*.TIF;*.TIFF"},
      {"JPEG .JPG", "*.JPG;*.JPEG;*.JPE;*.JFIF"},
      {"Internet .PNG", "*.PNG"},
      {"Windows Compressed .RLE", "*.RLE"},
      {"Windows Icon .ICO", "*.ICO"},
      // Today's formats, after the original ten.
      {"WebP .WEBP", "*.WEBP"},
      {"AVIF .AVIF", "*.AVIF"},
      {"HEIF .HEIC", "*.HEIC;*.HEIF;*.HIF"},
      {"JPEG XL .JXL", "*.JXL"},
  };
  return types;
}

ChooserSetup SetUpChooser(Int16 mode, const ChooserInputs& in, bool (*folderExists)(const std::string&)) {
  ChooserSetup s;
  s.mode = mode;
  // A folder becomes the start only when it is non-empty and the given check finds it; otherwise
  // startFolder keeps its default.
  auto startIn = [&](const std::string& folder) {
    if (!folder.empty() && folderExists(folder)) s.startFolder = folder;
  };
  switch (mode) {
    case kAddImageChooser: {
      s.caption = "Add Image";
      s.helpContext = kAddImageHelp;
      s.types = ImageFileTypes();
      s.multiSelect = s.previewShown = s.tilingShown = s.autoPreviewShown = true;
      std::string folder = stripTrailingSlashes(trimBlanks(in.imageFolder));
      // A blank image-folder setting falls back to the home folder.
      if (folder.empty()) folder = in.homeFolder;
      startIn(folder);
      s.tiled = in.tiled;
      s.autoPreview = in.autoPreview;
      break;
    }
    case kOpenQueueChooser:
    case kSaveQueueChooser: {
      const bool open = mode == kOpenQueueChooser;
      s.caption = open ? "Open Queue" : "Save Queue";
      s.helpContext = kQueueFileHelp;
      // Opening also lists .que files; saving offers only .qu2.
      s.types = {{"Queues", open ? "*.qu2;*.que" : "*.qu2"}};
      s.typeListShown = open;
      queue::PathParts parts;
      queue::SplitPath(in.queueFilePath, parts);
      const std::string folder = stripTrailingSlashes(parts.folder);
      // A folder longer than one character is tested without its trailing slashes, a one-character
      // folder as it stands.
      if (!parts.folder.empty() && folderExists(parts.folder.size() > 1 ? folder : parts.folder)) {
        s.startFolder = folder.empty() ? "/" : folder;
        s.proposedName = parts.fileName;
      } else {
        // With no usable folder in the queue path, the install folder is the start and the pattern
        // itself is proposed as the name.
        startIn(in.installPath);
        s.proposedName = s.types[0].pattern;
      }
      break;
    }
    case kRelinkChooser:
      s.caption = "Select Directory for ReLinking";
      s.helpContext = kRelinkHelp;
      s.types = {ImageFileTypes()[0]};
      // Only a folder is chosen here, so the type list, name box and file list are turned off.
      s.typeListShown = s.nameBoxShown = s.fileListEnabled = false;
      startIn(stripTrailingSlashes(trimBlanks(in.relinkFolder)));
      break;
    case kSoundChooser: {
      s.caption = "Choose a Sound File";
      s.helpContext = kSoundFileHelp;
      s.types = {{"Sound Files *.WAV", "*.wav"}};
      s.autoPreviewShown = true;
      s.autoPreview = in.autoPreview;
      // The setting names a folder (with or without its last "/", as the
      // support folder it starts as has none) or a file in one.
      const std::string whole = stripTrailingSlashes(trimBlanks(in.soundPath));
      queue::PathParts parts;
      queue::SplitPath(trimBlanks(in.soundPath), parts);
      const std::string folder = stripTrailingSlashes(parts.folder);
      // The whole setting is tried as a folder first, with "." as the proposed name.
      if (!whole.empty() && folderExists(whole)) {
        s.startFolder = whole;
        s.proposedName = ".";
      } else if (!parts.folder.empty() && folderExists(folder.empty() ? "/" : folder)) {
        s.startFolder = folder.empty() ? "/" : folder;
        s.proposedName = parts.fileName.empty() ? "." : parts.fileName;
      } else {
        startIn(in.installPath);
        s.proposedName = s.types[0].pattern;
      }
      break;
    }
    default: break;
  }
  return s;
}

std::vector<std::string> SplitPatterns(const std::string& pattern) {
  std::vector<std::string> out;
  size_t start = 0;
  // The <= bound lets the piece after the last ';' be read; blank pieces are dropped, so "*.a;
  // ;*.b;" gives two patterns and "" gives none.
  while (start <= pattern.size()) {
    size_t end = pattern.find(';', start);
    if (end == std::string::npos) end = pattern.size();
    std::string one = trimBlanks(pattern.substr(start, end - start));
    if (!one.empty()) out.push_back(one);
    start = end + 1;
  }
  return out;
}

namespace {

bool SameLetter(char a, char b) {
  // Going through unsigned char keeps tolower defined for bytes above 127.
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Wildcard match with backtracking to the last "*".
bool Wildcard(const std::string& name, const std::string& p) {
  // star holds where the last '*' stood in the pattern, and mark the name position it was last
  // tried against.
  size_t n = 0, i = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (i < p.size() && (p[i] == '?' || (p[i] != '*' && SameLetter(p[i], name[n])))) {
      ++n;
      ++i;
    } else if (i < p.size() && p[i] == '*') {
      star = i++;
      mark = n;
    } else if (star != std::string::npos) {
      // On a mismatch after a '*', the star takes one more name character and matching resumes
      // after it: "*.BMP" against "a.b.bmp" first tries ".b.bmp", fails, then matches from ".bmp".
      i = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i] == '*') ++i;
  // Stars left at the end of the pattern match nothing, so "A*" matches "a".
  return i == p.size();
}

}  // namespace

bool MatchesTypePattern(const std::string& name, const std::string& pattern) {
  for (const std::string& p : SplitPatterns(pattern))
    if (Wildcard(name, p)) return true;
  return false;
}

std::string NameBoxText(Int16 mode, const std::vector<std::string>& selectedInListOrder, const std::string& clicked) {
  // Only the add-image chooser joins its selected names, tab-separated in list order; every other
  // mode shows the clicked name.
  if (mode != kAddImageChooser) return clicked;
  std::string out;
  for (size_t i = 0; i < selectedInListOrder.size(); ++i) {
    if (i > 0) out += '\t';
    out += selectedInListOrder[i];
  }
  return out;
}

ChooserOk ChooserOkResult(Int16 mode, const std::string& folder, const std::string& nameBox) {
  // Outside relinking, a name beginning with '*' or '.' is refused with kNoValidFileName.
  if (mode != kRelinkChooser && !nameBox.empty() && (nameBox[0] == '*' || nameBox[0] == '.'))
    return {false, {}, kNoValidFileName};
  std::string name = nameBox;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // A path typed in full is taken as that path.
  if (mode != kRelinkChooser && !name.empty() && name[0] == '/') return {true, name, {}};
  std::string result = folder;
  // One '/' joins folder and name, so "/pics" or "/pics/" with "a.bmp" both give "/pics/a.bmp".
  if (result.empty() || result.back() != '/') result += '/';
  return {true, result + name, {}};
}

PreviewBox PreviewShape(int pictureWidth, int pictureHeight, int frame, int inner) {
  PreviewBox b{0, 0, frame, frame};
  // A picture with no size gets the whole frame.
  if (pictureWidth <= 0 || pictureHeight <= 0) return b;
  // The longer side keeps the frame size and the other is scaled from inner: 400 by 200 with frame
  // 120 and inner 100 gives width 120, height 100 * 200 / 400 = 50, centred at x 0, y 35.
  if (pictureWidth > pictureHeight) b.height = static_cast<int>(static_cast<long long>(inner) * pictureHeight / pictureWidth);
  else b.width = static_cast<int>(static_cast<long long>(inner) * pictureWidth / pictureHeight);
  b.x = (frame - b.width) / 2;
  b.y = (frame - b.height) / 2;
  return b;
}

}  // namespace lumadex::config
