// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties panel without a display: the texts of its three
// views, the fitting and sound texts, path shortening, the small drawing's
// rectangles, and the refresh of an entry whose file changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "config/properties_panel.h"
#include "imaging/palettes.h"
#include "imaging/store.h"
#include "queue/context.h"
#include "queue/editing.h"
#include "queue/lifecycle.h"
#include "queue/paths.h"
#include "queue/record_io.h"
#include "support/fifo_guard.h"
#include "support/temp_dir.h"

namespace lumadex::config {
namespace {

// Counts exactly two sound paths as present; the tests pass it wherever the panel asks whether a
// sound file exists, so any other path, such as missing.wav or gone.wav, reads as absent.
bool Present(const std::string& p) { return p == "/snd/bell.wav" || p == "/snd/gong.wav"; }

// Queue header shared by the tests: pictures above 320 x 240 are large, and the two methods give
// "no resize" for small pictures and "resize" for large ones, as the first test's texts show.
queue::QueueHeader Header() {
  queue::QueueHeader h;
  h.thresholdWidth = 320;
  h.thresholdHeight = 240;
  h.smallMethod = 2;
  h.largeMethod = 0;
  h.largeTarget = 0;
  return h;
}

// With nothing selected the panel shows the queue's defaults: an origin of 0 reads "Center", any
// other value is shown as a number, and a present sound file is shown by its name only.
TEST(PanelViews, NothingSelectedShowsTheQueueDefaults) {
  queue::QueueHeader h = Header();
  settings::SettingsValues s;
  s.defaultOriginX = 0;
  s.defaultOriginY = 25;
  s.defaultSoundFile = "/snd/bell.wav";
  h.defaultTiled = kTrue16;
  PanelView v = NothingSelectedView(h, s, Present);
  EXPECT_EQ(v.frameCaption, "Queue Defaults");
  EXPECT_EQ(v.label16, "Default values are used for new image additions");
  EXPECT_EQ(v.imageSize, "and when image-specific values are not set.");
  EXPECT_EQ(v.originX, "X: Center");
  EXPECT_EQ(v.originY, "Y: 25");
  EXPECT_EQ(v.label18, "Small img: no resize");
  EXPECT_EQ(v.label19, "Large img: resize");
  EXPECT_EQ(v.label22, "bell.wav");
  EXPECT_EQ(v.tiling, TilingShown::Tiled);
  EXPECT_FALSE(v.preview || v.positionPicture);

  // The same header is changed in place: method 1 reads "stretch", and the sound-off flag gives
  // "(None)" even though bell.wav is present.
  h.smallMethod = 1;
  h.largeMethod = 2;
  h.defaultTiled = 1;  // only -1 counts as tiled here
  h.defaultSoundOff = 1;
  v = NothingSelectedView(h, s, Present);
  EXPECT_EQ(v.label18, "Small img: stretch");
  EXPECT_EQ(v.label19, "Large img: no resize");
  EXPECT_EQ(v.label22, "(None)");
  EXPECT_EQ(v.tiling, TilingShown::Single);
}

// A selection of several entries has no single size or fit, so those texts stay empty and the fit
// icon is 0.
TEST(PanelViews, SeveralSelected) {
  PanelView v = SeveralSelectedView();
  EXPECT_EQ(v.frameCaption, "Image Properties");
  EXPECT_EQ(v.label16, "Change Properties for selected images");
  EXPECT_EQ(v.originX, "X: (Set)");
  EXPECT_EQ(v.originY, "Y: (Set)");
  EXPECT_EQ(v.tiling, TilingShown::Neither);
  EXPECT_TRUE(v.imageSize.empty() && v.label18.empty() && v.label19.empty() && v.label22.empty());
  EXPECT_EQ(v.fitIcon, 0);
  EXPECT_FALSE(v.preview || v.positionPicture);
}

// One case of the fit texts: the entry's size, tiling and resize rule, then the expected status
// (also the icon number), both fit lines, and the size the picture would show at on a 640 x 480
// screen.
struct FitRow {
  const char* name;
  Int16 width, height, tiled, method, target;
  Int16 status;
  const char* label18;
  const char* label19;
  int shownWidth, shownHeight;
};

class FitTexts : public ::testing::TestWithParam<FitRow> {};

TEST_P(FitTexts, ByStatus) {
  const FitRow& r = GetParam();
  queue::QueueEntry e;
  e.width = r.width;
  e.height = r.height;
  // Facts count as known only when a width was read; the NotKnown row, with width 0, expects
  // status 4 and a shown size of 0 x 0.
  e.infoValid = r.width > 0 ? kTrue16 : 0;
  e.tiled = r.tiled;
  e.resizeMethod = r.method;
  e.resizeTarget = r.target;
  // The fixed size is used only by rows whose resize target is 1, which expect "Resizes to
  // 320x200"; rows with target 0 that resize fill the screen instead.
  e.fixedWidth = 320;
  e.fixedHeight = 200;
  // Origin X 12 is shown as a number, while origin Y keeps its default of 0 and reads "Center".
  e.originX = 12;
  PanelView v;
  FitShown shown = ShowFitTexts(v, e, Header(), 640, 480);
  EXPECT_EQ(shown.status, r.status);
  EXPECT_EQ(v.fitIcon, r.status);
  EXPECT_EQ(v.label18, r.label18);
  EXPECT_EQ(v.label19, r.label19);
  EXPECT_EQ(shown.width, r.shownWidth);
  EXPECT_EQ(shown.height, r.shownHeight);
  EXPECT_EQ(v.frameCaption, "Image Properties");
  EXPECT_EQ(v.originX, "X: 12");
  EXPECT_EQ(v.originY, "Y: Center");
  EXPECT_EQ(v.tiling, r.tiled ? TilingShown::Tiled : TilingShown::Single);
  EXPECT_TRUE(v.positionPicture);
}

// Statuses run from 1 to 5. For example, SingleResizedByDefault is 1280 x 960, above the 320 x 240
// threshold, and the header resizes large pictures, so it is shown at 640 x 480.
INSTANTIATE_TEST_SUITE_P(
    Rows, FitTexts,
    ::testing::Values(
        FitRow{"TiledOwnSize", 100, 100, kTrue16, 2, 0, 1, "Tiled, not resized", "", 100, 100},
        FitRow{"SingleResizedByDefault", 1280, 960, 0, 3, 0, 2, "Default (Will Resize)", "Resizes to 640x480", 640, 480},
        FitRow{"SingleResizedOwnRule", 100, 100, 0, 1, 1, 2, "Resized", "Resizes to 320x200", 320, 200},
        FitRow{"SingleOwnSizeByDefault", 100, 100, 0, 3, 0, 3, "Default (Not Resized)", "", 100, 100},
        FitRow{"SingleOwnSize", 100, 100, 0, 2, 0, 3, "Not resized", "", 100, 100},
        FitRow{"NotKnown", 0, 0, 0, 3, 0, 4, "Could not be determined", "", 0, 0},
        FitRow{"TiledResized", 100, 100, kTrue16, 1, 1, 5, "Tiled and Resized", "Resizes to 320x200", 320, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// Choice 0 follows the queue default, 1 is no sound and 2 is the entry's own file; any other
// choice yields no text at all.
TEST(PanelTexts, SoundByChoice) {
  queue::QueueHeader h;
  settings::SettingsValues s;
  s.defaultSoundFile = "/snd/bell.wav";
  queue::QueueEntry e;
  e.soundChoice = 0;
  EXPECT_EQ(ShowSoundText(e, h, s, Present), "Default bell.wav");
  h.defaultSoundOff = 1;
  EXPECT_EQ(ShowSoundText(e, h, s, Present), "Default (None)");
  h.defaultSoundOff = 0;
  s.defaultSoundFile = "/snd/missing.wav";
  EXPECT_EQ(ShowSoundText(e, h, s, Present), "Default (None)");
  e.soundChoice = 1;
  EXPECT_EQ(ShowSoundText(e, h, s, Present), "None");
  e.soundChoice = 2;
  // Trailing spaces are dropped before the file is looked up, so the padded name still counts as
  // present.
  e.soundFile = "/snd/gong.wav   ";
  EXPECT_EQ(ShowSoundText(e, h, s, Present), "gong.wav");
  e.soundFile = "/snd/gone.wav";
  EXPECT_EQ(ShowSoundText(e, h, s, Present), "(None)");
  e.soundChoice = 7;
  EXPECT_EQ(ShowSoundText(e, h, s, Present), std::nullopt);
}

// The colour count is 2 to the power of the depth up to 24 bits; deeper pictures are held at
// 16777216, and depth 0 leaves only the size.
TEST(PanelTexts, ImageSize) {
  struct Row { int depth; const char* text; };
  for (Row r : {Row{1, "640x480x2 Colors"}, {8, "640x480x256 Colors"}, {24, "640x480x16777216 Colors"},
                {32, "640x480x16777216 Colors"},   // a bitmap with alpha (showed 4294967296)
                {64, "640x480x16777216 Colors"},   // 16 bits a channel with alpha (showed 0)
                {0, "640x480"}})
    EXPECT_EQ(ImageSizeText(640, 480, r.depth), r.text) << r.depth;
}

// Width is measured as the byte count, so the limits below are character counts for ASCII paths.
int CharWidth(const std::string& s) { return static_cast<int>(s.size()); }

// The full path is 35 wide. At 34 its first folder gives way to "/...", which makes it exactly 34;
// each narrower limit drops one more folder, down to "/.../beach.jpg", which is 14 wide.
TEST(ShortenPath, FoldersGoFromTheFront) {
  const std::string path = "/home/ann/Pictures/Summer/beach.jpg";
  EXPECT_EQ(ShortenPathToFit(path, 100, CharWidth), path);
  EXPECT_EQ(ShortenPathToFit(path, 34, CharWidth), "/.../ann/Pictures/Summer/beach.jpg");
  EXPECT_EQ(ShortenPathToFit(path, 30, CharWidth), "/.../Pictures/Summer/beach.jpg");
  EXPECT_EQ(ShortenPathToFit(path, 25, CharWidth), "/.../Summer/beach.jpg");
  EXPECT_EQ(ShortenPathToFit(path, 15, CharWidth), "/.../beach.jpg");
}

// When no folder is left to drop, the text is cut and "..." is appended so that the whole stays
// within the width: "/.../a_ve..." is 12 wide.
TEST(ShortenPath, StillTooWideIsCutAtTheEnd) {
  EXPECT_EQ(ShortenPathToFit("/.../a_very_long_picture_name.jpg", 12, CharWidth), "/.../a_ve...");
  // A name without any folder after its eighth character.
  EXPECT_EQ(ShortenPathToFit("holiday_at_the_beach.jpg", 10, CharWidth), "holiday...");
  // A multi-byte character is never split.
  const std::string cut = ShortenPathToFit("/x/\xC3\xA9t\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 9, CharWidth);
  // The byte just before "..." must not be a UTF-8 lead byte, which would mean a character cut in
  // half.
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_LE(cut.size(), 9u);
  EXPECT_NE(static_cast<unsigned char>(cut[cut.size() - 4]) & 0xC0, 0xC0);
}

// The screen is drawn at 128/640 = 0.2 of its size, so the 320 x 240 picture becomes 64 x 48 and
// is centred at ((128-64)/2, (96-48)/2) = (32, 24).
TEST(PanelDrawing, CentredPictureOnASmallScreen) {
  const std::vector<DrawRect> r = PanelDrawing(false, 0, 0, 320, 240, 640, 480, 128, 96);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (DrawRect{32, 24, 64, 48}));
  // An origin is taken as it is.
  EXPECT_EQ(PanelDrawing(false, 100, 50, 320, 240, 640, 480, 128, 96)[0], (DrawRect{20, 10, 64, 48}));
}

// At full scale a 100 x 100 tile starts at -100. Columns at -100 to 600 give 8, rows at -100 to
// 400 give 6, and a picture of width 0 gives no tiles.
TEST(PanelDrawing, TilesStartOneTileBeforeTheOrigin) {
  const std::vector<DrawRect> r = PanelDrawing(true, 0, 0, 100, 100, 640, 480, 640, 480);
  ASSERT_EQ(r.size(), 8u * 6u);
  EXPECT_EQ(r.front(), (DrawRect{-100, -100, 100, 100}));
  EXPECT_EQ(r[7], (DrawRect{600, -100, 100, 100}));
  EXPECT_EQ(r.back(), (DrawRect{600, 400, 100, 100}));
  EXPECT_TRUE(PanelDrawing(true, 0, 0, 0, 100, 640, 480, 128, 96).empty());
}

// Every byte is 200, alpha included, since pixels take four bytes each.
imaging::Image Solid(int w, int h) {
  imaging::Image img;
  img.width = w;
  img.height = h;
  img.colorDepth = 24;
  img.pixels.assign(static_cast<size_t>(w) * h * 4, 200);
  return img;
}

void WriteBmp(const std::string& path, int w, int h) {
  auto bytes = imaging::StoreBmp(Solid(w, h));
  ASSERT_TRUE(bytes);
  lumadex::testing::WriteText(path, std::string(bytes->begin(), bytes->end()));
}

TEST(PanelRefresh, ChangedFileIsReadAgainAndPatchedWithoutLosingAnotherEdit) {
  lumadex::testing::TempDir dir;
  Environment env;
  env.screenWidthPx = 640;
  env.screenHeightPx = 480;
  env.windowsDirectory = dir.path();
  env.queueFilePath = dir.file("q.qu2");
  queue::QueueState state;
  platform::ScriptedDialogs boxes;
  queue::QueueContext qctx{env, state, boxes, nullptr, {}, nullptr, {}, {}};
  ASSERT_TRUE(queue::OpenCurrentQueue(qctx));
  const std::string picture = dir.file("p.bmp");
  WriteBmp(picture, 40, 30);
  queue::SplitPath(picture, state.pathParts);
  ASSERT_EQ(queue::AddImage(qctx), -1);
  const int slot = queue::SlotOf(state.header, 1);

  settings::SettingsValues s;
  imaging::ImageWorkFlags work;
  imaging::Picbuf working, scratch;
  imaging::PrepareContext ctx{env, state, work, s, working, scratch, {}, {}, 0, 0, {}};
  ASSERT_TRUE(queue::ReadEntry(state, env.queueFilePath, slot));
  // Counts the times the busy callback is switched on, which shows whether the picture file was
  // actually read.
  int busy = 0;
  ASSERT_EQ(RefreshEntryFacts(ctx, slot, boxes, [&](bool on) { busy += on ? 1 : 0; }), FactsOutcome::Ready);
  EXPECT_EQ(busy, 1);
  auto stored = queue::ReadEntryRecord(env.queueFilePath, slot);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width, 40);
  EXPECT_TRUE(isSet(stored->infoValid));

  // Current facts: nothing is read again.
  ASSERT_TRUE(queue::ReadEntry(state, env.queueFilePath, slot));
  busy = 0;
  EXPECT_EQ(RefreshEntryFacts(ctx, slot, boxes, [&](bool on) { busy += on ? 1 : 0; }), FactsOutcome::Ready);
  EXPECT_EQ(busy, 0);

  // The file changes; meanwhile another editor moves the picture.
  WriteBmp(picture, 64, 48);
  // The time is moved 100 s ahead so the change shows in the file's time even when the rewrite
  // lands in the same second as the first write.
  utimbuf later{time(nullptr) + 100, time(nullptr) + 100};
  ASSERT_EQ(::utime(picture.c_str(), &later), 0);
  ASSERT_TRUE(queue::ReadEntry(state, env.queueFilePath, slot));
  // Only the record on disk gets the new origin, while state.entry keeps the old one. The refresh
  // must write the new size without undoing this edit.
  ASSERT_TRUE(queue::EditEntry(env.queueFilePath, slot, [](queue::QueueEntry& e) {
    e.originX = 77;
    return true;
  }));
  EXPECT_EQ(RefreshEntryFacts(ctx, slot, boxes), FactsOutcome::Ready);
  stored = queue::ReadEntryRecord(env.queueFilePath, slot);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->width, 64);
  EXPECT_EQ(stored->height, 48);
  EXPECT_EQ(stored->originX, 77);
  EXPECT_TRUE(PanelPicture(ctx).has_value());

  // On a 256-colour display the drawing uses only the common palette.
  env.screenColorDepth = 8;
  std::optional<imaging::Image> few = PanelPicture(ctx);
  ASSERT_TRUE(few);
  const auto& common = imaging::CommonPaletteColors();
  for (int y = 0; y < few->height; y += 7)
    for (int x = 0; x < few->width; x += 7)
      EXPECT_NE(std::find(common.begin(), common.end(), few->at(x, y)), common.end()) << x << "," << y;
  env.screenColorDepth = 24;

  // A missing file keeps the panel as it is; a foreign extension says so.
  state.entry.path = dir.file("gone.bmp");
  EXPECT_EQ(RefreshEntryFacts(ctx, slot, boxes), FactsOutcome::Missing);
  lumadex::testing::WriteText(dir.file("notes.txt"), "x");
  state.entry.path = dir.file("notes.txt");
  EXPECT_EQ(RefreshEntryFacts(ctx, slot, boxes), FactsOutcome::NotRecognized);
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown.back().text, dir.file("notes.txt") + " is not a recognized file type.");

  // A FIFO in place of the picture fails at once instead of waiting for a
  // writer (the window would freeze).
  ASSERT_TRUE(lumadex::testing::MakeFifo(dir.file("pipe.bmp")));
  // Opening a FIFO for reading blocks until a writer comes, so the call is timed by
  // ReturnsWithoutBlocking and must report Failed.
  state.entry.path = dir.file("pipe.bmp");
  EXPECT_EQ(lumadex::testing::ReturnsWithoutBlocking(dir.file("pipe.bmp"),
                                                     [&] { return RefreshEntryFacts(ctx, slot, boxes); }),
            FactsOutcome::Failed);
}

}  // namespace
}  // namespace lumadex::config
