// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Turning a queue entry into a picture ready to paint: loading the file (or
// the entry's thumbnail in the small previews), the thumbnail cache kept in
// the entry, fitting, gamma and the reduction to the display's colours.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "common/environment.h"
#include "imaging/image.h"
#include "imaging/picbuf.h"
#include "imaging/work_flags.h"
#include "platform/dialogs.h"
#include "queue/state.h"
#include "settings/settings.h"

namespace lumadex::imaging {

// Image type codes, from the file name's extension.
inline constexpr int kFormatTif = 1, kFormatTga = 2, kFormatBmp = 3, kFormatGif = 4, kFormatPcx = 6,
                     kFormatJpg = 7, kFormatIco = 8, kFormatPng = 10, kFormatWebp = 11, kFormatAvif = 12,
                     kFormatHeif = 13, kFormatJxl = 14;

// Where preparation works: the program's state, one window's buffers, and
// what the window offers while long work runs.
struct PrepareContext {
  Environment& env;
  queue::QueueState& queue;
  ImageWorkFlags& work;
  const settings::SettingsValues& settings;
  Picbuf& working;
  Picbuf& scratch;
  // Lets the window handle pending events (input that ends the saver).
  std::function<void()> processEvents;
  // Closes the saver window when a stop was seen during a load.
  std::function<void()> unloadSaverWindow;
  // Size in pixels of the window's picture box, for the small previews.
  int previewWidth = 0;
  int previewHeight = 0;
  Limits limits;
  // The saver's monitor that the picture is for, in device pixels: it is
  // fitted to this size. 0 fits it to the screen's size.
  Int16 fitWidth = 0;
  Int16 fitHeight = 0;
  // The saver decodes a JPEG that is fitted to a smaller size on a second
  // thread while it resamples the rows that are done; off, the two run one
  // after the other (the result is the same).
  bool decodeBesideFit = true;
};

// The outcome of a load: whether the buffer holds a complete picture, and
// the error number of a failed decode (0 when there was none).
struct LoadOutcome {
  bool loaded = false;
  int error = 0;
};

// The file's whole contents; an error number of the file-error table when
// it cannot be read (53 missing, 76 missing folder, 70 permission, ...).
struct FileRead {
  std::shared_ptr<std::uint8_t> storage;  // owns the bytes
  std::span<const std::uint8_t> bytes;
  int error = 0;
};
FileRead ReadImageFileBytes(const std::string& path);
// The same, read a piece (1 MiB) at a time; `keepGoing` is called between
// pieces and breaks the read off (error kBrokenOff) when it gives false.
FileRead ReadImageFileBytes(const std::string& path, const std::function<bool()>& keepGoing);

// The last-modified date and time of a file as a date value (days since 30
// December 1899, local time, whole seconds); nothing when it cannot be read.
std::optional<double> FileDateOf(const std::string& path);

// Decodes a file of one of the image types into the buffer (empty ones
// only). GIF, JPG and PNG report progress every 25 lines, letting events
// run; a stop request breaks the load off and the session ends.
LoadOutcome LoadImageFile(PrepareContext& ctx, Picbuf& buffer, const std::string& path, int format);

// A plain decode without progress; the error number, or 0.
int LoadImageDirect(PrepareContext& ctx, Picbuf& buffer, const std::string& path, int format);

// A decode for making a thumbnail: a JPEG is decoded at a reduced scale
// that still covers the thumbnail (DecodeJpegScaled); the buffer remembers
// the file's full size. The error number, or 0.
int LoadImageForThumbnail(PrepareContext& ctx, Picbuf& buffer, const std::string& path);

// An icon, shown on the grey box, with at most 16 colours.
void LoadIconImage(PrepareContext& ctx, Picbuf& buffer, const std::string& path);

// Makes the current entry's thumbnail (at most 152 x 114 pixels, a JPEG of
// at most 4000 bytes) and cached facts from the picture in `source`; the
// scratch buffer is left holding the thumbnail. False when FileBusy is up
// or the thumbnail cannot be made.
bool MakeThumbnail(PrepareContext& ctx, Picbuf& source, Picbuf& scratch);

// The same from the thumbnail's pixels, already resampled from a picture of
// `colorDepth` whose file is fileWidth x fileHeight.
bool StoreThumbnail(PrepareContext& ctx, Image thumb, int colorDepth, int fileWidth, int fileHeight,
                    Picbuf& scratch);

// Thumbnail size for a picture: 152 wide for a ratio above 1.33, else 114 high.
struct ThumbSize {
  int width, height;
  friend bool operator==(const ThumbSize&, const ThumbSize&) = default;
};
ThumbSize ThumbnailSize(int width, int height);

// Loads the current entry's thumbnail into the buffer.
bool LoadThumbnail(PrepareContext& ctx, Picbuf& buffer);

// Resizes the buffer's picture to w x h (stretched) or into it
// (proportional); nothing when it already has that size.
void ResizeBuffer(Picbuf& picture, Picbuf& scratch, int width, int height, bool stretch);

// The limits of one decode on this context's screen: a picture that a
// format library decodes whole at full size (JPEG XL, AVIF, HEIF) may take
// up to four times the screen's buffer at its peak, besides the file, or it
// is refused with the memory message; photographs (up to 24 megapixels)
// are always decoded. Every load here decodes under these limits.
Limits DecodeLimits(const PrepareContext& ctx);

// Prepares the entry of a slot in the window's working buffer: decoded,
// fitted, gamma-corrected and reduced to the display's colours. True when
// the working buffer holds the prepared picture.
bool PrepareNextImage(PrepareContext& ctx, int slot);

// The thumbnail browser's cells.
struct ThumbnailCellContext {
  PrepareContext& prep;   // its working buffer is the cell buffer
  const Image* palette;   // the browser's palette holder, for few-colour displays
  platform::Dialogs& dialogs;
};

// Fills the cell buffer with the thumbnail of the entry at a position (from
// 1), fitted into 74 x 74; a black cell for no position, a missing file or
// a file that cannot be read (which is reported).
void PrepareThumbnailCell(ThumbnailCellContext& ctx, int position);

// The message for a file whose extension is not an image type.
inline constexpr const char* kNotRecognizedSuffix = " is not a recognized file type.";

}  // namespace lumadex::imaging
