// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/properties_panel.h"

#include <algorithm>

#include "common/text.h"
#include "imaging/color_reduce.h"
#include "imaging/display_colors.h"
#include "imaging/errors.h"
#include "imaging/fitting.h"
#include "imaging/palettes.h"
#include "imaging/queue_fit.h"
#include "queue/file_errors.h"
#include "queue/paths.h"
#include "queue/record_io.h"

namespace lumadex::config {

std::string OriginText(const char* axis, Int16 origin) {
  return std::string(axis) + ": " + (origin == 0 ? std::string("Center") : plainNumber(origin));
}

std::string ImageSizeText(int width, int height, int colorDepth) {
  const std::string size = plainNumber(width) + "x" + plainNumber(height);
  // A depth of 0 or less is not known, and only the size is shown.
  if (colorDepth <= 0) return size;  // not known (an entry of an older queue)
  // Bits beyond 24 are alpha or finer steps of the same colours: a 32-bit
  // bitmap or a 16-bit-per-channel PNG shows the 16777216 colours of 24.
  const long long colors = 1LL << std::min(colorDepth, 24);
  return size + "x" + plainNumber(colors) + " Colors";
}

std::string FileNameOf(const std::string& path) {
  // A path with no slash is already a bare file name.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

// Method 1 stretches and 0 resizes; any other value shows the "no resize" text.
const char* MethodText(Int16 method, const char* stretch, const char* resize, const char* none) {
  if (method == 1) return stretch;
  if (method == 0) return resize;
  return none;
}

}  // namespace

PanelView NothingSelectedView(const queue::QueueHeader& h, const settings::SettingsValues& s, const ExistsFn& exists) {
  PanelView v;
  v.frameCaption = "Queue Defaults";
  v.label16 = "Default values are used for new image additions";
  // The image-size line carries the second line of the defaults text here.
  v.imageSize = "and when image-specific values are not set.";
  v.originX = OriginText("X", s.defaultOriginX);
  v.originY = OriginText("Y", s.defaultOriginY);
  v.label18 = MethodText(h.smallMethod, "Small img: stretch", "Small img: resize", "Small img: no resize");
  v.label19 = MethodText(h.largeMethod, "Large img: stretch", "Large img: resize", "Large img: no resize");
  const std::string sound = trimBlanks(s.defaultSoundFile);
  // "(None)" is shown when the default sound is switched off, blank, or names a missing file.
  // Otherwise only its file name is shown.
  v.label22 = (h.defaultSoundOff != 0 || sound.empty() || !exists(sound)) ? "(None)" : FileNameOf(sound);
  // Only exactly kTrue16 counts as tiled here; any other value shows Single.
  v.tiling = h.defaultTiled == kTrue16 ? TilingShown::Tiled : TilingShown::Single;
  return v;
}

PanelView SeveralSelectedView() {
  PanelView v;
  v.frameCaption = "Image Properties";
  v.label16 = "Change Properties for selected images";
  v.originX = "X: (Set)";
  v.originY = "Y: (Set)";
  return v;
}

FitShown ShowFitTexts(PanelView& v, const queue::QueueEntry& e, const queue::QueueHeader& h, Int16 screenWidth,
                      Int16 screenHeight) {
  const imaging::FitEntry fe = imaging::FitEntryOf(e);
  const imaging::FitDefaults fd = imaging::FitDefaultsOf(h);
  // The shown size starts as the stored one, and resizesTo replaces it with the fitted size.
  FitShown shown{e.width, e.height, imaging::FitStatus(fe, fd)};
  v.fitIcon = shown.status;
  // Cleared first, so a "Resizes to" text from the entry shown before never lingers when this one
  // is not resized.
  v.label19.clear();
  v.frameCaption = "Image Properties";
  const imaging::FitResult fit = imaging::ComputeFitSize(fe, fd, screenWidth, screenHeight);
  auto resizesTo = [&] {
    shown.width = fit.width;
    shown.height = fit.height;
    v.label19 = "Resizes to " + plainNumber(fit.width) + "x" + plainNumber(fit.height);
  };
  // Statuses 1 and 5 get the tiled texts, 2 the resize texts, and 3 and 4 fixed texts. Any other
  // value leaves label18 as the caller set it.
  switch (shown.status) {
    case 1:
    case 5:
      if (fit.resize) {
        v.label18 = "Tiled and Resized";
        resizesTo();
      } else {
        v.label18 = "Tiled, not resized";
      }
      break;
    case 2:
      if (fit.resize) {
        // Resize method 3 marks an entry that follows the queue default, so the text says
        // "Default".
        v.label18 = e.resizeMethod == 3 ? "Default (Will Resize)" : "Resized";
        resizesTo();
      } else {
        v.label18 = "Not Resized";
      }
      break;
    case 3: v.label18 = e.resizeMethod == 3 ? "Default (Not Resized)" : "Not resized"; break;
    case 4: v.label18 = "Could not be determined"; break;
    default: break;
  }
  // Unlike the queue default, any nonzero tiled value counts as tiled.
  v.tiling = e.tiled != 0 ? TilingShown::Tiled : TilingShown::Single;
  v.originX = OriginText("X", e.originX);
  v.originY = OriginText("Y", e.originY);
  v.positionPicture = true;
  return shown;
}

std::optional<std::string> ShowSoundText(const queue::QueueEntry& e, const queue::QueueHeader& h,
                                         const settings::SettingsValues& s, const ExistsFn& exists) {
  // Choice 0 uses the default sound, 1 none and 2 the entry's own file. Any other value gives no
  // text.
  switch (e.soundChoice) {
    case 0: {
      const std::string sound = trimBlanks(s.defaultSoundFile);
      if (!sound.empty() && exists(sound) && h.defaultSoundOff != 1) return "Default " + FileNameOf(sound);
      return std::string("Default (None)");
    }
    case 1: return std::string("None");
    case 2: {
      const std::string sound = trimBlanks(e.soundFile);
      if (!sound.empty() && exists(sound)) return FileNameOf(sound);
      return std::string("(None)");
    }
    default: return std::nullopt;
  }
}

namespace {

// Drops the last character, never splitting a UTF-8 sequence.
void DropLastCharacter(std::string& s) {
  // A byte of the form 10xxxxxx continues a sequence, so popping goes on until a lead or single
  // byte is removed. Example: "é" (C3 A9) pops A9, then C3, and stops.
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

std::string ShortenPathToFit(std::string text, int controlWidth,
                             const std::function<int(const std::string&)>& widthOf) {
  // The root stays in front: "/" here, as a drive's "C:\" would.
  const size_t root = (!text.empty() && text[0] == '/') ? 1 : 0;
  while (widthOf(text) > controlWidth) {
    // The search starts four bytes past the root so the "..." just inserted is passed over.
    // Example: "/home/user/pics/a.jpg" becomes "/.../user/pics/a.jpg", then "/.../pics/a.jpg".
    // With no further slash the loop stops.
    const size_t from = text.find('/', root + 4);
    if (from == std::string::npos) break;
    text = text.substr(0, root) + "..." + text.substr(from);
  }
  // When dropping folders is not enough, characters go from the end until the text fits. Three
  // more go to make room for the "...".
  if (widthOf(text) > controlWidth) {
    while (!text.empty() && widthOf(text) > controlWidth) DropLastCharacter(text);
    for (int i = 0; i < 3 && !text.empty(); ++i) DropLastCharacter(text);
    text += "...";
  }
  return text;
}

std::vector<DrawRect> PanelDrawing(bool tiled, Int16 originX, Int16 originY, int width, int height,
                                   Int16 screenWidth, Int16 screenHeight, double previewWidth,
                                   double previewHeight) {
  std::vector<DrawRect> out;
  // Nothing is drawn for an empty or negative size, and this also guards the divisions below.
  if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0) return out;
  const float sx = singleRatio(previewWidth, screenWidth);
  const float sy = singleRatio(previewHeight, screenHeight);
  auto scaled = [](double v, float s) { return static_cast<int>(roundHalfEven(static_cast<float>(v) * s)); };
  const int w = scaled(width, sx);
  const int h = scaled(height, sy);
  if (tiled) {
    // The loops run inclusive from one tile before the origin. Example: screen width 1024 and
    // width 300 give columns 4, so c = 0..4 covers x = origin - 300 to origin + 900, past the
    // right edge.
    const int rows = screenHeight / height + 1;
    const int columns = screenWidth / width + 1;
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= columns; ++c)
        out.push_back({scaled(static_cast<double>(c) * width + originX - width, sx),
                       scaled(static_cast<double>(r) * height + originY - height, sy), w, h});
    return out;
  }
  // An origin of 0 centres the picture, with the half difference rounded half to even.
  const double x = originX != 0 ? originX : roundHalfEven((screenWidth - width) / 2.0);
  const double y = originY != 0 ? originY : roundHalfEven((screenHeight - height) / 2.0);
  out.push_back({scaled(x, sx), scaled(y, sy), w, h});
  return out;
}

FactsOutcome RefreshEntryFacts(imaging::PrepareContext& ctx, int slot, platform::Dialogs& dialogs,
                               const std::function<void(bool)>& pointer) {
  queue::QueueState& q = ctx.queue;
  // While the queue file is busy nothing is read.
  if (q.fileBusy) return FactsOutcome::Busy;
  queue::QueueEntry& e = q.entry;
  const std::string path = trimBlanks(e.path);
  queue::SplitPath(path, q.pathParts);
  const std::optional<double> date = imaging::FileDateOf(path);
  if (!date) return FactsOutcome::Missing;
  // The cached facts are current when the stored file time is a date equal to the file's date and
  // the info is marked valid. The picture is then not loaded.
  if (e.fileTime.isDate() && e.fileTime.date == *date && isSet(e.infoValid)) return FactsOutcome::Ready;

  std::string extension = q.pathParts.extension;
  const int format = queue::ImageTypeOf(extension);
  if (format == 0) {
    if (pointer) pointer(false);
    dialogs.message(path + imaging::kNotRecognizedSuffix);
    return FactsOutcome::NotRecognized;
  }
  // pointer(true) for the load, and pointer(false) on the single exit after it.
  if (pointer) pointer(true);
  ctx.working.clear();
  int error = 0;
  // The icon loader's result is not checked, so error stays 0 for icons.
  if (format == imaging::kFormatIco) imaging::LoadIconImage(ctx, ctx.working, path);
  else error = imaging::LoadImageForThumbnail(ctx, ctx.working, path);
  FactsOutcome outcome = FactsOutcome::Failed;
  if (error == 0 && ctx.working.contents() == 1 && imaging::MakeThumbnail(ctx, ctx.working, ctx.scratch)) {
    const queue::EntryCacheFacts facts{e.fileTime, e.colorDepth, e.width, e.height, e.infoValid, e.thumbnail};
    // The facts are written into the queue file's record for the slot, retried up to kRecordTries
    // times until one write succeeds.
    for (int i = 0; i < queue::kRecordTries; ++i)
      if (queue::PatchEntryCache(ctx.env.queueFilePath, slot, path, facts)) break;
    ctx.work.entryChanged = false;
    outcome = FactsOutcome::Ready;
  }
  // Both buffers are emptied whether or not the thumbnail was made.
  ctx.working.clear();
  ctx.scratch.clear();
  if (pointer) pointer(false);
  return outcome;
}

std::optional<imaging::Image> PanelPicture(imaging::PrepareContext& ctx) {
  ctx.working.clear();
  // No picture comes back when the thumbnail does not load or the buffer does not hold exactly one
  // picture.
  if (!imaging::LoadThumbnail(ctx, ctx.working) || ctx.working.contents() != 1) return std::nullopt;
  imaging::Image picture = std::move(ctx.working.picture());
  ctx.working.clear();
  if (imaging::NeedsDisplayReduction(ctx.env.screenColorDepth, picture.colorDepth)) {
    picture = imaging::ReduceToDisplayColors(picture, ctx.env.screenColorDepth).picture;
    // The panel draws through the common palette, so the drawing keeps the
    // colours the display shows for the rest of the window.
    imaging::Result<imaging::Image> mapped = imaging::ConvertToPalette(picture, imaging::BuildCommonPalette());
    // If the palette conversion fails, the reduced picture is kept as it is.
    if (mapped) picture = std::move(mapped).value();
  }
  return picture;
}

}  // namespace lumadex::config
