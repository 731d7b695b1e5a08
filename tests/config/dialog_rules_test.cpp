// SPDX-License-Identifier: GPL-3.0-or-later
// The window-free rules of the resize dialogs, the position window and the
// file chooser: size limits and enabling, the per-image result, the write of
// the queue-wide rules, the origin arithmetic, the chooser's set-up per mode,
// pattern matching, its result texts and the places list.
#include <gtest/gtest.h>

#include "config/chooser_rules.h"
#include "config/places.h"
#include "config/position_rules.h"
#include "config/resize_rules.h"
#include "queue/context.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"
#include "support/temp_dir.h"

namespace lumadex::config {
namespace {

// One row: the typed text, the screen side it is measured against, and the size LimitSize must
// return.
struct LimitRow {
  const char* text;
  Int16 screenSide;
  Int16 expected;
};

class SizeLimits : public ::testing::TestWithParam<LimitRow> {};

// From the rows: leading spaces are skipped and trailing text such as "px" is ignored. A fraction
// rounds to the even neighbour (99.5 and 100.5 both give 100). Anything below 32, including empty,
// non-numeric or negative text, gives 32. The upper bound is twice the screen side (5000 against
// 768 gives 1536), and it is capped at 32767 when twice the side would overflow Int16 (20000 gives
// 40000, so 32767).
TEST_P(SizeLimits, LeadingNumberHeldBetween32AndTwiceTheScreen) {
  EXPECT_EQ(LimitSize(GetParam().text, GetParam().screenSide), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SizeLimits,
    ::testing::Values(LimitRow{"10", 1024, 32}, LimitRow{"5000", 1024, 2048}, LimitRow{"5000", 768, 1536},
                      LimitRow{"640", 1024, 640}, LimitRow{"", 1024, 32}, LimitRow{"abc", 768, 32},
                      LimitRow{"0", 768, 32}, LimitRow{" 300px", 768, 300}, LimitRow{"99.5", 768, 100},
                      LimitRow{"100.5", 768, 100}, LimitRow{"-40000", 768, 32}, LimitRow{"1e9", 768, 1536},
                      LimitRow{"40000", 20000, 32767}, LimitRow{"31.5", 768, 32}));

// No resize and the queue default disable both size fields. Proportional to the screen size
// enables only the first, and stretch to a fixed size enables both.
TEST(ResizeRules, EnablingFollowsMethodAndTarget) {
  EXPECT_EQ(EnablingFor(kNoResize, kFixedSize), (ResizeEnabling{false, false}));
  EXPECT_EQ(EnablingFor(kUseDefault, kFixedSize), (ResizeEnabling{false, false}));
  EXPECT_EQ(EnablingFor(kProportional, kScreenSize), (ResizeEnabling{true, false}));
  EXPECT_EQ(EnablingFor(kStretch, kFixedSize), (ResizeEnabling{true, true}));
}

// For the screen-size target the typed texts are ignored and the screen's 1024 x 768 is returned.
// For a fixed size each text is limited on its own: "10" becomes 32, and "5000" against a height
// of 768 becomes 1536.
TEST(ResizeRules, PerImageResultTakesTheScreenForScreenSize) {
  EXPECT_EQ(PerImageResult(kProportional, kScreenSize, "300", "200", 1024, 768),
            (ResizeChoice{kProportional, kScreenSize, 1024, 768}));
  EXPECT_EQ(PerImageResult(kStretch, kFixedSize, "10", "5000", 1024, 768),
            (ResizeChoice{kStretch, kFixedSize, 32, 1536}));
}

// A default header reads back as "0" texts. Applying them limits every width against 1024 and
// every height against 768, so untouched zeros become 32 and the large width of 5000 becomes 2048.
TEST(ResizeRules, DefaultSizesRewriteAllThreePairs) {
  queue::QueueHeader h;
  DefaultSizeTexts t = SizeTextsOf(h);
  EXPECT_EQ(t.thresholdWidth, "0");
  t.thresholdWidth = "0";
  t.largeWidth = "5000";
  ApplySizeTexts(h, t, 1024, 768);
  EXPECT_EQ(h.thresholdWidth, 32);
  EXPECT_EQ(h.smallWidth, 32);
  EXPECT_EQ(h.largeWidth, 2048);
  EXPECT_EQ(h.largeHeight, 32);
}

// The header on disk changes between opening and writing. WriteResizeRules must write only the
// edited size rules, keep the other editor's order on disk, and bring that order back into
// state.header.
TEST(ResizeRules, WritingTheRulesKeepsAnotherEditorsChange) {
  lumadex::testing::TempDir dir;
  Environment env;
  env.screenWidthPx = 1024;
  env.screenHeightPx = 768;
  env.windowsDirectory = dir.path();
  env.queueFilePath = dir.file("q.qu2");
  queue::QueueState state;
  platform::ScriptedDialogs boxes;
  queue::QueueContext ctx{env, state, boxes, nullptr, {}, nullptr, {}, {}};
  ASSERT_TRUE(queue::OpenCurrentQueue(ctx));

  // Another process switches the order while the dialog is open.
  queue::QueueState other;
  // The edit runs on a separate QueueState, just as a second process would hold its own copy.
  ASSERT_EQ(queue::EditHeader(other, env.queueFilePath,
                              [](queue::QueueHeader& h, queue::RecordFile&) {
                                h.order = 1;
                                return true;
                              }),
            queue::EditOutcome::Done);

  queue::QueueHeader edited = state.header;
  edited.largeMethod = kStretch;
  edited.thresholdWidth = 32;
  ASSERT_TRUE(WriteResizeRules(state, env.queueFilePath, edited));
  auto h = queue::ReadHeaderRecord(env.queueFilePath);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->largeMethod, kStretch);
  EXPECT_EQ(h->thresholdWidth, 32);
  EXPECT_EQ(h->order, 1);
  EXPECT_EQ(state.header.order, 1);
}

// Centring uses integer halves: (1024 - 301) / 2 = 361 and (768 - 200) / 2 = 284. When either
// origin is non-zero, the corner is the origin minus one on both axes, so 0 becomes -1.
TEST(PositionRules, OpeningPlace) {
  // Both origins 0: centred as the saver centres.
  EXPECT_EQ(PositionWindowPlace(0, 0, 301, 200, 1024, 768), (ScreenPoint{361, 284}));
  // One origin set: both taken as they are.
  EXPECT_EQ(PositionWindowPlace(200, 0, 100, 100, 1024, 768), (ScreenPoint{199, -1}));
  EXPECT_EQ(PositionWindowPlace(-50, 30, 100, 100, 1024, 768), (ScreenPoint{-51, 29}));
}

// The stored origin is the corner plus one, saturated to Int16. Any axis that would be 0 is stored
// as 1, because 0 means centred. For example, (199, -1) gives (200, 0), which is stored as (200,
// 1); 40000 + 1 saturates to 32767.
TEST(PositionRules, StoredOriginIsCornerPlusOneNeverZero) {
  // (0, 0) centred and set without moving: the corner + 1.
  const ScreenPoint centred = PositionWindowPlace(0, 0, 300, 200, 1024, 768);
  EXPECT_EQ(OriginForCorner(centred), (StoredOrigin{363, 285}));
  // (200, 0) opens one pixel above the screen and stores y = 1.
  EXPECT_EQ(OriginForCorner(PositionWindowPlace(200, 0, 50, 50, 1024, 768)), (StoredOrigin{200, 1}));
  EXPECT_EQ(OriginForCorner({0, 0}), (StoredOrigin{1, 1}));
  EXPECT_EQ(OriginForCorner({-30, -1}), (StoredOrigin{-29, 1}));
  EXPECT_EQ(OriginForCorner({40000, -40000}), (StoredOrigin{32767, -32768}));
}

// The new corner is the pointer minus the grab offset: 110 - 10 = 100 and 95 - 15 = 80.
TEST(PositionRules, DragKeepsTheGrabbedPoint) {
  EXPECT_EQ(DraggedCorner({110, 95}, {10, 15}), (ScreenPoint{100, 80}));
  EXPECT_EQ(OriginForCorner(DraggedCorner({10, 15}, {10, 15})), (StoredOrigin{1, 1}));
}

// Only these four folders count as existing, each without a trailing "/", so SetUpChooser has to
// drop the "/" before asking.
bool Exists(const std::string& f) { return f == "/pics" || f == "/queues" || f == "/sounds" || f == "/support"; }

TEST(ChooserRules, SetUpPerMode) {
  ChooserInputs in;
  in.imageFolder = "/pics/";
  in.relinkFolder = "/gone";
  in.queueFilePath = "/queues/Holiday.qu2";
  in.soundPath = "/sounds/";
  in.installPath = "/support";
  in.tiled = true;
  in.autoPreview = true;

  // The image folder "/pics/" opens as "/pics".
  ChooserSetup add = SetUpChooser(kAddImageChooser, in, Exists);
  EXPECT_EQ(add.caption, "Add Image");
  EXPECT_EQ(add.helpContext, 13);
  EXPECT_EQ(add.types.size(), 14u);  // the original ten, then WebP, AVIF, HEIF, JPEG XL
  EXPECT_TRUE(add.multiSelect && add.previewShown && add.tilingShown && add.autoPreviewShown && add.tiled);
  EXPECT_EQ(add.startFolder, "/pics");

  // The queue file's folder and name are both taken from queueFilePath.
  ChooserSetup open = SetUpChooser(kOpenQueueChooser, in, Exists);
  EXPECT_EQ(open.caption, "Open Queue");
  EXPECT_EQ(open.helpContext, 16);
  EXPECT_EQ(open.types[0].pattern, "*.qu2;*.que");
  EXPECT_EQ(open.startFolder, "/queues");
  EXPECT_EQ(open.proposedName, "Holiday.qu2");
  EXPECT_FALSE(open.previewShown || open.multiSelect);

  ChooserSetup save = SetUpChooser(kSaveQueueChooser, in, Exists);
  EXPECT_EQ(save.caption, "Save Queue");
  EXPECT_FALSE(save.typeListShown);
  // When the queue's folder is not there, saving falls back to installPath and proposes the
  // pattern.
  in.queueFilePath = "/nowhere/Holiday.qu2";
  save = SetUpChooser(kSaveQueueChooser, in, Exists);
  EXPECT_EQ(save.startFolder, "/support");
  EXPECT_EQ(save.proposedName, "*.qu2");

  ChooserSetup relink = SetUpChooser(kRelinkChooser, in, Exists);
  EXPECT_EQ(relink.caption, "Select Directory for ReLinking");
  EXPECT_EQ(relink.helpContext, 26);
  EXPECT_FALSE(relink.fileListEnabled || relink.nameBoxShown || relink.typeListShown);
  EXPECT_EQ(relink.startFolder, "");  // a folder that is not there leaves the list where it was

  ChooserSetup sound = SetUpChooser(kSoundChooser, in, Exists);
  EXPECT_EQ(sound.caption, "Choose a Sound File");
  EXPECT_EQ(sound.helpContext, 28);
  EXPECT_EQ(sound.startFolder, "/sounds");
  // A sound path ending in "/" has no file name, so "." is proposed.
  EXPECT_EQ(sound.proposedName, ".");
  EXPECT_TRUE(sound.autoPreviewShown && !sound.previewShown);
  in.soundPath = "/sounds/bell.wav";
  EXPECT_EQ(SetUpChooser(kSoundChooser, in, Exists).proposedName, "bell.wav");
  // The setting starts as the support folder, without its last "/": that
  // folder, not its parent with "support." proposed.
  in.soundPath = "/support";
  sound = SetUpChooser(kSoundChooser, in, Exists);
  EXPECT_EQ(sound.startFolder, "/support");
  EXPECT_EQ(sound.proposedName, ".");
}

// Matching ignores case and covers the whole name: "beach.jpg.txt" fails "*.jpg". ";" separates
// alternatives, and "?" stands for exactly one character.
TEST(ChooserRules, PatternsMatchWithoutRegardToCase) {
  const std::string all = ImageFileTypes()[0].pattern;
  EXPECT_TRUE(MatchesTypePattern("beach.jpg", "*.JPG"));
  EXPECT_TRUE(MatchesTypePattern("BEACH.Png", all));
  EXPECT_TRUE(MatchesTypePattern("a.b.gif", all));
  // The longer names of the old types and today's formats are pictures too.
  for (const char* name : {"beach.jpeg", "scan.TIFF", "web.webp", "phone.HEIC", "x.avif", "y.jxl"})
    EXPECT_TRUE(MatchesTypePattern(name, all)) << name;
  EXPECT_FALSE(MatchesTypePattern("notes.txt", all));
  EXPECT_FALSE(MatchesTypePattern("beach.jpg.txt", all));
  EXPECT_TRUE(MatchesTypePattern("Old.QUE", "*.qu2;*.que"));
  EXPECT_TRUE(MatchesTypePattern("x1.wav", "x?.wav"));
  EXPECT_FALSE(MatchesTypePattern("x12.wav", "x?.wav"));
}

// The folder and the name box are joined with a single "/", and trailing spaces are trimmed. A
// name that begins with "/" replaces the folder.
TEST(ChooserRules, NameBoxAndResult) {
  // One file: a single full path.
  EXPECT_EQ(NameBoxText(kAddImageChooser, {"a.jpg"}, "a.jpg"), "a.jpg");
  EXPECT_EQ(ChooserOkResult(kAddImageChooser, "/pics", "a.jpg").result, "/pics/a.jpg");
  // Three files: folder and first name, then the others after TABs.
  const std::string three = NameBoxText(kAddImageChooser, {"a.jpg", "b.gif", "c.png"}, "b.gif");
  EXPECT_EQ(ChooserOkResult(kAddImageChooser, "/pics", three).result, "/pics/a.jpg\tb.gif\tc.png");
  // Other modes take the clicked name; the root keeps its one "/".
  EXPECT_EQ(NameBoxText(kOpenQueueChooser, {"a.qu2", "b.qu2"}, "b.qu2"), "b.qu2");
  EXPECT_EQ(ChooserOkResult(kOpenQueueChooser, "/", "b.qu2  ").result, "/b.qu2");
  // A pattern is no name, except when relinking.
  for (const char* box : {"*.GIF", ".", "*.qu2"}) {
    ChooserOk ok = ChooserOkResult(kAddImageChooser, "/pics", box);
    EXPECT_FALSE(ok.accepted);
    EXPECT_EQ(ok.message, "No valid filename selected");
  }
  // A folder given with a trailing "/" is not doubled, and in relink mode a pattern is kept as the
  // result.
  EXPECT_EQ(ChooserOkResult(kRelinkChooser, "/pics/new/", "*.BMP").result, "/pics/new/*.BMP");
  // A path typed in full is that path, not a name in the folder shown.
  EXPECT_EQ(ChooserOkResult(kAddImageChooser, "/pics", "/other/b.gif ").result, "/other/b.gif");
  EXPECT_EQ(ChooserOkResult(kOpenQueueChooser, "/pics", "/q/Trip.qu2").result, "/q/Trip.qu2");
}

// A wide, a tall and a square picture against the same 90 by 88 arguments; the rows fix the exact
// offsets and sizes, rounding included.
TEST(ChooserRules, PreviewShape) {
  EXPECT_EQ(PreviewShape(800, 600, 90, 88), (PreviewBox{0, 12, 90, 66}));
  EXPECT_EQ(PreviewShape(100, 200, 90, 88), (PreviewBox{23, 0, 44, 90}));
  EXPECT_EQ(PreviewShape(50, 50, 90, 88), (PreviewBox{1, 0, 88, 90}));
}

// From the rows: the root comes first and the home folder second. "\040" in a mount point becomes
// a space, and the network share is kept. The proc, tmpfs, loop-backed squashfs and /boot/efi
// entries are left out.
TEST(Places, RootHomeAndDeviceMountsOnly) {
  const std::string table =
      "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
      "1 0 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 1 0:25 / /run rw - tmpfs tmpfs rw\n"
      "31 1 8:2 / /home rw shared:2 - ext4 /dev/sda2 rw\n"
      "90 31 8:17 / /media/ann/HOLIDAY\\040PICS rw,nosuid shared:40 - vfat /dev/sdb1 rw\n"
      "91 1 0:50 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
      "92 1 0:51 / /mnt/share rw - cifs //nas/share rw\n"
      "93 1 8:3 / /boot/efi rw - vfat /dev/sda3 rw\n";
  const std::vector<ChooserPlace> places = PlacesFromMountInfo(table, "/home/ann");
  const std::vector<ChooserPlace> expected = {{"/", "/"},
                                              {"/home/ann", "/home/ann"},
                                              {"/home", "/home"},
                                              {"/media/ann/HOLIDAY PICS", "/media/ann/HOLIDAY PICS"},
                                              {"/mnt/share", "/mnt/share"}};
  EXPECT_EQ(places, expected);
  // PlaceOf picks the longest place that is a prefix on a "/" boundary: "/home/annex" falls under
  // "/home", not "/home/ann", and a path with no match gives the root at index 0.
  EXPECT_EQ(PlaceOf(places, "/media/ann/HOLIDAY PICS/2024"), 3u);
  EXPECT_EQ(PlaceOf(places, "/home/ann/Pictures"), 1u);
  EXPECT_EQ(PlaceOf(places, "/home/annex"), 2u);
  EXPECT_EQ(PlaceOf(places, "/usr/share"), 0u);
}

}  // namespace
}  // namespace lumadex::config
