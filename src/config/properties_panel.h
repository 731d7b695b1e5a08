// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The image properties panel's rules without its widgets: the texts of its
// three views (nothing, one entry, several entries selected), the fitting
// and sound texts of one entry, a path shortened to fit a label, where the
// small drawing of the screen puts the picture, and the refresh of an
// entry's cached facts when its file changed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/numeric.h"
#include "imaging/image.h"
#include "imaging/preparation.h"
#include "platform/dialogs.h"
#include "queue/records.h"
#include "settings/settings.h"

namespace lumadex::config {

// Tiling option state shown by the panel.
enum class TilingShown { Neither, Tiled, Single };

// Everything a view of the panel shows, control by control.
struct PanelView {
  std::string frameCaption;  // "Image Properties" or "Queue Defaults"
  std::string label16;       // the path, shortened by the widget; or a heading
  std::string imageSize;     // size and colours; or a second heading line
  std::string label18;       // fitting status
  std::string label19;       // resize target
  std::string label22;       // sound
  std::string originX;       // "X: ..."
  std::string originY;       // "Y: ..."
  TilingShown tiling = TilingShown::Neither;
  Int16 fitIcon = 0;          // picture number of the fit status icon; 0 shows none
  bool positionPicture = false;  // Image4
  bool preview = false;          // Picture3
  bool label16IsPath = false;    // the widget shortens label16 to its width
  friend bool operator==(const PanelView&, const PanelView&) = default;
};

using ExistsFn = std::function<bool(const std::string&)>;

// "X: 120", or "X: Center" for 0.
std::string OriginText(const char* axis, Int16 origin);
// "640x480x256 Colors": width, height and 2 to the colour depth (at most
// 24 bits' worth); "640x480" alone when the depth is not known.
std::string ImageSizeText(int width, int height, int colorDepth);
// The name with extension of a path.
std::string FileNameOf(const std::string& path);

// The view with nothing selected: the queue's defaults for new images.
PanelView NothingSelectedView(const queue::QueueHeader& h, const settings::SettingsValues& s, const ExistsFn& exists);
// The view with several entries selected.
PanelView SeveralSelectedView();

// Fills the fitting, tiling and position texts of the one-entry view and
// returns the size the picture is shown at (fitted, or its own).
struct FitShown {
  int width = 0, height = 0;
  Int16 status = 0;
};
FitShown ShowFitTexts(PanelView& v, const queue::QueueEntry& e, const queue::QueueHeader& h, Int16 screenWidth,
                      Int16 screenHeight);

// The sound text of one entry; nothing for a sound choice that has none
// (the label then keeps its text).
std::optional<std::string> ShowSoundText(const queue::QueueEntry& e, const queue::QueueHeader& h,
                                         const settings::SettingsValues& s, const ExistsFn& exists);

// Shortens a path until `widthOf` of it fits `controlWidth`: folders are
// dropped from the front after the root ("/home/ann/Pictures/x.jpg" becomes
// "/.../ann/Pictures/x.jpg", then "/.../Pictures/x.jpg"...); a text that is
// still too wide is cut at the end, which becomes "...".
std::string ShortenPathToFit(std::string text, int controlWidth, const std::function<int(const std::string&)>& widthOf);

// One stretched copy of the picture into the small screen.
struct DrawRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const DrawRect&, const DrawRect&) = default;
};
// Where the picture of size width x height goes in a small screen of
// previewWidth x previewHeight pixels that stands for the whole screen:
// once, at its origin or centred, or tiled from one tile before its origin
// over the whole screen.
std::vector<DrawRect> PanelDrawing(bool tiled, Int16 originX, Int16 originY, int width, int height,
                                   Int16 screenWidth, Int16 screenHeight, double previewWidth,
                                   double previewHeight);

enum class FactsOutcome {
  Ready,          // the entry's cached facts and thumbnail are current
  Busy,           // a record transfer is under way; nothing was done
  Missing,        // the file's date cannot be read: the panel keeps what it shows
  NotRecognized,  // the extension is no image type (the message was shown)
  Failed,         // the picture could not be read (nothing more shown)
};
// Makes the current entry's cached facts and thumbnail current: when the
// file's date differs from the one cached, or the facts are not valid,
// the picture is decoded again and the new facts are written into the
// slot, changing only those fields and only while the slot still names the
// same file. `pointer` turns the hourglass on and off.
FactsOutcome RefreshEntryFacts(imaging::PrepareContext& ctx, int slot, platform::Dialogs& dialogs,
                               const std::function<void(bool busy)>& pointer = {});

// The entry's thumbnail as the panel draws it: on a display of few colours
// reduced to its colours and mapped onto the common palette. Nothing when
// the thumbnail cannot be read.
std::optional<imaging::Image> PanelPicture(imaging::PrepareContext& ctx);

}  // namespace lumadex::config
