// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The program's own file chooser without its widgets: what each mode shows
// and where it starts, how type patterns match file names, what the name
// box receives from a selection, the text "OK" gives back, and the shape of
// the preview.
#pragma once

#include <string>
#include <vector>

#include "common/numeric.h"

namespace lumadex::config {

// The chooser's modes by their numbers.
enum ChooserKind : Int16 {
  kAddImageChooser = 1,
  kOpenQueueChooser = 4,
  kSaveQueueChooser = 5,
  kRelinkChooser = 10,
  kSoundChooser = 11,
};

struct FileType {
  std::string name;
  std::string pattern;  // patterns separated by ";"
};

// The image types of "Add Image": "All Bitmaps" first, the original nine
// one by one, then the newer formats.
const std::vector<FileType>& ImageFileTypes();

// What the caller knows when the chooser opens.
struct ChooserInputs {
  std::string imageFolder;     // the queue's folder for new images (trailing "/" allowed)
  std::string relinkFolder;    // the queue's relink folder
  std::string queueFilePath;   // the current queue
  std::string soundPath;       // the "SoundPath" setting: a folder ending in "/", or a file
  std::string installPath;     // the support-file folder
  std::string homeFolder;      // used when the image folder is empty
  bool tiled = false;          // the tiling choice
  bool autoPreview = false;    // the "AutoPreview" setting
};

// The set-up of one mode.
struct ChooserSetup {
  Int16 mode = kAddImageChooser;
  std::string caption;
  int helpContext = 0;
  std::vector<FileType> types;
  bool multiSelect = false;     // the file list takes several files
  bool previewShown = false;    // the preview frame and the size text
  bool tilingShown = false;     // the "Tiling" frame
  bool autoPreviewShown = false;
  bool typeListShown = true;    // the type list and its label
  bool nameBoxShown = true;     // the name box and its label
  bool fileListEnabled = true;
  std::string startFolder;      // empty: the folder list stays where it is
  std::string proposedName;     // the name box's first text
  bool tiled = false;
  bool autoPreview = false;
};

// The set-up for a mode; `folderExists` tells whether a start folder is
// there (one that is not leaves the folder list where it was).
ChooserSetup SetUpChooser(Int16 mode, const ChooserInputs& in, bool (*folderExists)(const std::string&));

// The patterns of a type, split at ";" and trimmed.
std::vector<std::string> SplitPatterns(const std::string& pattern);
// True when a file name matches one of the patterns ("*" any run, "?" one
// character), letters compared without regard to case: "*.JPG" lists
// "beach.jpg" as users keep pictures with either case.
bool MatchesTypePattern(const std::string& name, const std::string& pattern);

// What the name box shows after a click in the file list: in "Add Image"
// every selected name in list order, joined by TABs; otherwise the clicked
// name.
std::string NameBoxText(Int16 mode, const std::vector<std::string>& selectedInListOrder, const std::string& clicked);

inline constexpr const char* kNoValidFileName = "No valid filename selected";
inline constexpr const char* kNotRecognizedType = "Not a recognized file type";

// The outcome of "OK": the result text, or the message that keeps the
// chooser open (a pattern, not a name, in the box).
struct ChooserOk {
  bool accepted = false;
  std::string result;
  std::string message;
};
// The folder, a "/" when it does not end in one, and the name box's text
// without trailing blanks: one full path, or in "Add Image" the folder and
// first name followed by the other names, TAB-separated. A name box that
// holds a full path (it begins with "/") gives that path alone.
ChooserOk ChooserOkResult(Int16 mode, const std::string& folder, const std::string& nameBox);

// The shape of the preview in its square frame of `frame` pixels: the
// longer side of the picture takes `inner` pixels, the other side keeps the
// frame's size; the result is centred on the frame.
struct PreviewBox {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PreviewBox&, const PreviewBox&) = default;
};
PreviewBox PreviewShape(int pictureWidth, int pictureHeight, int frame, int inner);

}  // namespace lumadex::config
