// SPDX-License-Identifier: GPL-3.0-or-later
// Preparation end to end on real files in a real queue: cached facts and
// thumbnail, fitting, previews, display depths, icons, stops, and the
// write-back that must not undo another window's edit.
#include "imaging/preparation.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "common/text.h"
#include "imaging/decode_worker.h"
#include "imaging/errors.h"
#include "imaging/jpeg.h"
#include "imaging/resample.h"
#include "imaging/lib_builders.h"
#include "imaging/modern_builders.h"
#include "queue/lifecycle.h"
#include "queue/queue_fixture.h"
#include "queue/record_io.h"
#include "support/fifo_guard.h"

namespace lumadex::imaging {
namespace {

using queue::test::QueueWorld;

// A smooth picture that is far from blocky: a gradient with a few edges.
std::vector<Rgb> Photo(int w, int h) {
  std::vector<Rgb> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.push_back(Rgb{static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h),
                       static_cast<std::uint8_t>((x / 40 + y / 40) % 2 ? 200 : 40)});
  return px;
}

std::size_t ColourCount(const Image& img) {
  std::set<std::uint32_t> seen;
  for (size_t i = 0; i < img.pixels.size(); i += 4)
    seen.insert(img.pixels[i] | (img.pixels[i + 1] << 8) | (img.pixels[i + 2] << 16));
  return seen.size();
}

class PreparationTest : public ::testing::Test {
 protected:
  PreparationTest() {
    world.env.runMode = RunMode::Saver;
    EXPECT_TRUE(queue::OpenCurrentQueue(world.ctx));
  }
  // Writes a JPEG and adds it; the slot.
  int addJpeg(const std::string& name, int w, int h) {
    queue::test::writeFile(world.dir / name, testing::MakeJpeg({w, h, Photo(w, h), testing::JpegKind::kColor, 90}));
    EXPECT_EQ(world.add(name), -1);
    return queue::SlotOf(world.state.header, world.state.header.count);
  }
  PrepareContext ctx() {
    return PrepareContext{world.env, world.state, work, settings, working, scratch,
                          [this] { if (onEvents) onEvents(); }, [this] { ++unloads; }, 152, 114, {}};
  }
  queue::QueueEntry stored(int slot) { return *queue::ReadEntryRecord(world.env.queueFilePath, slot); }

  QueueWorld world;
  ImageWorkFlags work;
  settings::SettingsValues settings;
  Picbuf working, scratch;
  std::function<void()> onEvents;
  int unloads = 0;
};

TEST(ThumbnailSize, Table) {
  struct Row { int w, h; ThumbSize t; };
  for (Row r : {Row{1000, 500, {152, 76}}, {400, 300, {152, 114}}, {133, 100, {151, 114}}, {300, 400, {85, 114}},
                {152, 1, {152, 1}}}) {
    EXPECT_EQ(ThumbnailSize(r.w, r.h), r.t) << r.w << "x" << r.h;
  }
}

TEST_F(PreparationTest, SaverFitsToTheScreenAndCachesTheFacts) {
  int slot = addJpeg("photo.jpg", 640, 400);
  world.state.currentPosition = 1;
  PrepareContext c = ctx();
  ASSERT_TRUE(PrepareNextImage(c, slot));
  EXPECT_EQ(working.xresolution(), 640);  // proportional into 640 x 480
  EXPECT_EQ(working.yresolution(), 400);
  EXPECT_FALSE(work.preparing);
  EXPECT_EQ(scratch.contents(), 0);
  queue::QueueEntry e = stored(slot);
  EXPECT_NE(e.infoValid, 0);
  EXPECT_EQ(e.width, 640);
  EXPECT_EQ(e.height, 400);
  EXPECT_EQ(e.colorDepth, 24);
  EXPECT_TRUE(e.fileTime.isDate());
  EXPECT_EQ(e.thumbnail[0], 0xFF);
  EXPECT_EQ(e.thumbnail[1], 0xD8);
  // The thumbnail decodes to the thumbnail size.
  Picbuf thumb;
  world.state.entry = e;
  ASSERT_TRUE(LoadThumbnail(c, thumb));
  EXPECT_EQ(thumb.xresolution(), 152);
  EXPECT_EQ(thumb.yresolution(), 95);
  // The position was written back.
  EXPECT_EQ(queue::ReadHeaderRecord(world.env.queueFilePath)->position, 1);
}

TEST_F(PreparationTest, LargeJpegIsDecodedAtAReducedScaleWithTheSameResult) {
  int slot = addJpeg("big.jpg", 2560, 1920);  // fits 640 x 480 at a quarter
  PrepareContext c = ctx();
  ASSERT_TRUE(PrepareNextImage(c, slot));
  EXPECT_EQ(working.xresolution(), 640);
  EXPECT_EQ(working.yresolution(), 480);
  EXPECT_EQ(stored(slot).width, 2560);  // the file's own size is cached
  EXPECT_EQ(stored(slot).height, 1920);
}

// A JPEG fitted to at most half its size is decoded at a reduced scale:
// the codec's scaled transform in place of a full decode and a larger
// resample. The picture stays that of a full decode resampled to the same
// size, within a small difference in level (the scaled transform and the
// shorter resample after it place hard edges a little differently), turned
// pictures included.
TEST_F(PreparationTest, TheScaledDecodeGivesThePictureOfTheFullDecodeResampled) {
  struct Case {
    const char* name;
    int w, h, orientation;
  };
  for (const Case& k : {Case{"quarter, the fitted size itself", 2560, 1920, 1},
                        Case{"three eighths, resampled", 2001, 1335, 1}, Case{"turned", 1500, 2300, 6}}) {
    SCOPED_TRACE(k.name);
    testing::JpegFixture fixture{k.w, k.h, Photo(k.w, k.h), testing::JpegKind::kColor, 90};
    if (k.orientation != 1) fixture.app1 = testing::ExifApp1(k.orientation);
    const std::string file = std::string(k.name) + ".jpg";
    const std::vector<std::uint8_t> bytes = testing::MakeJpeg(fixture);
    queue::test::writeFile(world.dir / file, bytes);
    ASSERT_EQ(world.add(file), -1);
    const int slot = queue::SlotOf(world.state.header, world.state.header.count);
    working.clear();
    PrepareContext c = ctx();
    ASSERT_TRUE(PrepareNextImage(c, slot));
    const Image& prepared = working.picture();
    ASSERT_LE(prepared.width * 2, k.orientation == 6 ? k.h : k.w);
    DecodeResult full = DecodeJpeg(bytes, Limits{});
    ASSERT_TRUE(full);
    const Image reference = Resize(full.value(), prepared.width, prepared.height);
    ASSERT_EQ(reference.height, prepared.height);
    long sum = 0, worst = 0, far = 0;
    for (int y = 0; y < prepared.height; ++y)
      for (int x = 0; x < prepared.width * 4; ++x) {
        if (x % 4 == 3) continue;
        const long d = std::abs(int{prepared.row(y)[x]} - int{reference.row(y)[x]});
        sum += d;
        worst = std::max(worst, d);
        far += d > 32 ? 1 : 0;
      }
    const double mean = static_cast<double>(sum) / (3.0 * prepared.width * prepared.height);
    const double farShare = static_cast<double>(far) / (3.0 * prepared.width * prepared.height);
    // Measured: 0.08 levels on average where the scaled decode is the
    // fitted picture; about 1.9 levels, and some 2% of samples more than 32
    // levels apart (on the hard edges of the checks), where it is resampled
    // further. A picture shifted by a pixel, turned the wrong way or with
    // its channels swapped is far outside both bounds.
    EXPECT_LT(mean, 3.0) << "worst " << worst;
    EXPECT_LT(farShare, 0.04) << "worst " << worst;
  }
}

TEST_F(PreparationTest, SaverFitsToItsOwnMonitorWhenOneIsGiven) {
  // A portrait monitor of 1080 x 1920 beside the 640 x 480 screen: each
  // picture takes the largest size with its proportions on that monitor.
  struct Row { int w, h, fitW, fitH; };
  for (Row r : {Row{1600, 1200, 1080, 810}, {600, 800, 1080, 1440}, {540, 960, 1080, 1920}}) {
    int slot = addJpeg(std::to_string(r.w) + "x" + std::to_string(r.h) + ".jpg", r.w, r.h);
    PrepareContext c = ctx();
    c.fitWidth = 1080;
    c.fitHeight = 1920;
    ASSERT_TRUE(PrepareNextImage(c, slot)) << r.w;
    EXPECT_EQ(working.xresolution(), r.fitW) << r.w << "x" << r.h;
    EXPECT_EQ(working.yresolution(), r.fitH) << r.w << "x" << r.h;
    working.clear();
  }
}

TEST_F(PreparationTest, PreviewUsesTheThumbnailScaledToThePreview) {
  int slot = addJpeg("photo.jpg", 640, 480);
  world.env.runMode = RunMode::PanePreview;
  PrepareContext c = ctx();
  ASSERT_TRUE(PrepareNextImage(c, slot));
  // 640 x 480 on a 640 x 480 screen, scaled into a 152 x 114 pane.
  EXPECT_EQ(working.xresolution(), 152);
  EXPECT_EQ(working.yresolution(), 114);
  queue::QueueEntry before = stored(slot);
  // A second run takes the cached thumbnail; touching the file remakes it.
  working.clear();
  ASSERT_TRUE(PrepareNextImage(c, slot));
  EXPECT_EQ(stored(slot).fileTime.date, before.fileTime.date);
  struct utimbuf later{1700000000, 1700000000};
  ASSERT_EQ(::utime((world.dir / "photo.jpg").c_str(), &later), 0);
  working.clear();
  ASSERT_TRUE(PrepareNextImage(c, slot));
  EXPECT_NE(stored(slot).fileTime.date, before.fileTime.date);
}

TEST_F(PreparationTest, FewColourDisplays) {
  int slot = addJpeg("photo.jpg", 320, 200);
  struct Row { Int16 depth; std::size_t maxColours; };
  for (Row r : {Row{8, 256}, Row{4, 16}}) {
    world.env.screenColorDepth = r.depth;
    working.clear();
    PrepareContext c = ctx();
    ASSERT_TRUE(PrepareNextImage(c, slot)) << r.depth;
    EXPECT_LE(working.colorDepth(), r.depth);
    EXPECT_LE(ColourCount(working.picture()), r.maxColours);
    EXPECT_GT(ColourCount(working.picture()), 4u);
  }
}

TEST_F(PreparationTest, IconsShowOnTheGreyBoxWithSixteenColours) {
  queue::test::writeFile(world.dir / "app.ico", testing::AlphaIco());
  ASSERT_EQ(world.add("app.ico"), -1);
  int slot = queue::SlotOf(world.state.header, 1);
  world.state.header.smallMethod = 2;  // shown at its own size
  world.state.header.largeMethod = 2;
  PrepareContext c = ctx();
  ASSERT_TRUE(PrepareNextImage(c, slot));
  EXPECT_LE(working.colorDepth(), 4);
  EXPECT_LE(ColourCount(working.picture()), 16u);
}

TEST_F(PreparationTest, StopsAndBusyFlags) {
  int slot = addJpeg("photo.jpg", 64, 48);
  PrepareContext c = ctx();
  work.positionDialogOpen = true;
  EXPECT_FALSE(PrepareNextImage(c, slot));
  EXPECT_FALSE(work.preparing);
  work.positionDialogOpen = false;
  // A stop before a GIF, JPG or PNG load: nothing is loaded and the session ends.
  work.stopRequested = true;
  work.saverWindowLoaded = true;
  LoadOutcome o = LoadImageFile(c, working, world.dir / "photo.jpg", kFormatJpg);
  EXPECT_FALSE(o.loaded);
  EXPECT_EQ(working.contents(), 0);
  EXPECT_EQ(unloads, 1);
  // Nothing loads while the stop stays raised.
  EXPECT_FALSE(LoadImageFile(c, working, world.dir / "photo.jpg", kFormatJpg).loaded);
  EXPECT_EQ(unloads, 2);
  // Once the window has unloaded, nothing loads again either.
  work.stopRequested = false;
  work.preparationAborted = true;
  EXPECT_FALSE(LoadImageFile(c, working, world.dir / "photo.jpg", kFormatJpg).loaded);
}

TEST_F(PreparationTest, AStopDuringTheLoadBreaksItOff) {
  int slot = addJpeg("photo.jpg", 64, 480);
  work.saverWindowLoaded = true;
  onEvents = [this] { work.stopRequested = true; };
  PrepareContext c = ctx();
  EXPECT_FALSE(PrepareNextImage(c, slot));
  EXPECT_EQ(work.callbackDepth, 0);
  EXPECT_GE(unloads, 1);
}

// A key during a preparation raises the stop; a refused password lowers it
// again. Wherever the stop broke the preparation off, it leaves nothing
// behind that would hold off the next one.
TEST_F(PreparationTest, AfterAStopIsTakenBackTheNextPreparationRuns) {
  int slot = addJpeg("photo.jpg", 320, 480);
  world.env.screenColorDepth = 8;  // a colour reduction too
  settings.gammaCorrection = 1.4f;
  world.state.header.gammaCorrect = kTrue16;
  work.saverWindowLoaded = true;
  int calls = 0;
  onEvents = [&] { ++calls; };
  PrepareContext c = ctx();
  ASSERT_TRUE(PrepareNextImage(c, slot));  // makes the cached facts
  working.clear();
  calls = 0;
  ASSERT_TRUE(PrepareNextImage(c, slot));
  const int total = calls;
  ASSERT_GT(total, 3);
  for (int stopAt : {1, total / 2, total - 1, total}) {
    SCOPED_TRACE("stop at event call " + std::to_string(stopAt) + " of " + std::to_string(total));
    working.clear();
    calls = 0;
    onEvents = [&] {
      if (++calls == stopAt) work.stopRequested = true;
    };
    EXPECT_FALSE(PrepareNextImage(c, slot));
    EXPECT_EQ(working.contents(), 0);
    EXPECT_EQ(scratch.contents(), 0);
    EXPECT_FALSE(work.preparing);
    EXPECT_EQ(work.callbackDepth, 0);
    work.stopRequested = false;  // the password was refused: the session goes on
    onEvents = nullptr;
    EXPECT_TRUE(PrepareNextImage(c, slot));
    EXPECT_EQ(working.contents(), 1);
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// An entry that asks for a stretch to 32767 x 32767 (a billion pixels) is
// prepared within the pixel budget of decoding: the peak memory of the
// preparation stays a small multiple of the budget.
TEST_F(PreparationTest, AHugeFittedSizeStaysWithinThePixelBudget) {
  int slot = addJpeg("small.jpg", 40, 30);
  world.state.entry.resizeMethod = 1;  // stretch
  world.state.entry.resizeTarget = 1;  // to the fixed size
  world.state.entry.fixedWidth = 32767;
  world.state.entry.fixedHeight = 32767;
  ASSERT_TRUE(queue::WriteEntry(world.state, world.env.queueFilePath, slot));
  constexpr std::uint64_t kBudget = 4'000'000;  // 16 MB of pixels
  pid_t pid = fork();
  if (pid == 0) {
    // Outside the sanitizers (whose shadow memory needs address space), a
    // preparation that ignores the budget fails here instead of taking the
    // machine's memory.
    if (!kSanitized) {
      rlimit cap{std::size_t{1} << 30, std::size_t{1} << 30};
      setrlimit(RLIMIT_AS, &cap);
    }
    PrepareContext c = ctx();
    c.limits.maxPixels = kBudget;
    bool ok = PrepareNextImage(c, slot);
    std::uint64_t pixels = static_cast<std::uint64_t>(working.xresolution()) * working.yresolution();
    bool square = std::abs(working.xresolution() - working.yresolution()) <= 1;
    _exit(!ok ? 1 : pixels > kBudget || pixels < kBudget * 99 / 100 ? 2 : !square ? 3 : 0);
  }
  int status = -1;
  rusage usage{};
  ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not prepared, 2: outside the budget, 3: proportions lost";
  // ru_maxrss is in kilobytes; the process image itself counts too.
  EXPECT_LT(usage.ru_maxrss, 256 * 1024);
}

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM"); -1 when
// it cannot be read.
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + key.size(), nullptr, 10);
  return -1;
}

// Preparing a photo for the screen costs at its peak the file and one
// fitted picture: the decoded rows pass through a ring of a few rows to the
// resample, and the decoded picture is never held whole.
TEST_F(PreparationTest, ThePeakOfPreparingAPhotoIsTheFileAndOneResult) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers keep freed memory";
  world.env.screenWidthPx = 1920;
  world.env.screenHeightPx = 1080;
  const int slot = addJpeg("photo.jpg", 3000, 2000);  // decoded whole size (faster than 5/8); fitted 1620 x 1080
  const long fileKb = static_cast<long>(std::filesystem::file_size(world.dir / "photo.jpg") / 1024);
  const long fittedKb = 1620L * 1080 * 4 / 1024;
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // Pictures are mapped apart, as in the saver, so that each one's pages
    // are counted rather than taken from memory this process freed before.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    // A first preparation brings in the code and the decode thread's heap;
    // the peak is then set back to the resident memory and the second one
    // measured.
    PrepareContext c = ctx();
    bool ok = PrepareNextImage(c, slot);
    working.clear();
    scratch.clear();
    malloc_trim(0);
    long grown = -2;
    if (std::ofstream("/proc/self/clear_refs") << "5" << std::flush) {
      const long before = StatusKb("VmRSS");
      ok = ok && PrepareNextImage(c, slot) && working.xresolution() == 1620 && working.yresolution() == 1080;
      const long peak = StatusKb("VmHWM");
      grown = ok && before > 0 && peak > 0 ? peak - before : -1;
    }
    [[maybe_unused]] auto written = write(report[1], &grown, sizeof grown);
    _exit(0);
  }
  close(report[1]);
  long grown = -1;
  ASSERT_EQ(read(report[0], &grown, sizeof grown), static_cast<ssize_t>(sizeof grown));
  close(report[0]);
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  if (grown == -2) GTEST_SKIP() << "the peak resident memory cannot be set back here";
  ASSERT_NE(grown, -1) << "not prepared to 1620 x 1080";
  // Two megabytes for the ring, the codec's own buffers and the resampling
  // tables; the decoded picture would be 23 MB more, a second fitted one
  // 6.7 MB.
  EXPECT_LT(grown, fileKb + fittedKb + 2048) << "file " << fileKb << " KB, fitted " << fittedKb << " KB";
}

// The saver decodes a JPEG that is fitted smaller on a second thread while
// it resamples the finished rows. The picture, its cached facts and the
// thumbnail are the same as when the two run one after the other, whether
// the cache is made anew or taken, for every kind of file and fit; a turned
// picture, whose rows do not come in the order they are shown, also comes
// out the same.
TEST_F(PreparationTest, DecodingBesideTheFitGivesTheSamePictureAndFacts) {
  struct Case {
    const char* name;
    int w, h;
    testing::JpegKind kind;
    bool progressive;
    int orientation;
    Int16 method, fixedW, fixedH;  // method 0: the defaults (proportional into the screen)
  };
  using testing::JpegKind;
  const Case cases[] = {
      {"colour", 2560, 1920, JpegKind::kColor, false, 1, 0, 0, 0},
      {"odd sizes", 2001, 1335, JpegKind::kColor, false, 1, 0, 0, 0},
      {"grey", 1800, 1000, JpegKind::kGrey, false, 1, 0, 0, 0},
      {"cmyk", 1300, 1000, JpegKind::kCmykAdobe, false, 1, 0, 0, 0},
      {"progressive", 1700, 1300, JpegKind::kColor, true, 1, 0, 0, 0},
      {"turned", 1600, 2400, JpegKind::kColor, false, 6, 0, 0, 0},
      {"stretched, one side grows", 1200, 900, JpegKind::kColor, false, 1, 1, 1000, 100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testing::JpegFixture fixture{k.w, k.h, Photo(k.w, k.h), k.kind, 90, k.progressive};
    if (k.orientation != 1) fixture.app1 = testing::ExifApp1(k.orientation);
    const std::string file = std::string(k.name) + ".jpg";
    queue::test::writeFile(world.dir / file, testing::MakeJpeg(fixture));
    int slots[2];
    for (int& slot : slots) {
      ASSERT_EQ(world.add(file), -1);
      slot = queue::SlotOf(world.state.header, world.state.header.count);
      if (k.method != 0) {
        ASSERT_TRUE(queue::ReadEntry(world.state, world.env.queueFilePath, slot));
        world.state.entry.resizeMethod = k.method;
        world.state.entry.resizeTarget = 1;
        world.state.entry.fixedWidth = k.fixedW;
        world.state.entry.fixedHeight = k.fixedH;
        ASSERT_TRUE(queue::WriteEntry(world.state, world.env.queueFilePath, slot));
      }
    }
    for (const char* pass : {"cache made", "cache taken"}) {
      SCOPED_TRACE(pass);
      Picbuf results[2];
      for (int i = 0; i < 2; ++i) {
        PrepareContext c = ctx();
        c.decodeBesideFit = i == 0;
        working.clear();
        ASSERT_TRUE(PrepareNextImage(c, slots[i]));
        results[i].set(working.picture(), working.fileWidth(), working.fileHeight());
      }
      const Image& beside = results[0].picture();
      const Image& after = results[1].picture();
      EXPECT_LT(beside.width, k.w);
      EXPECT_EQ(beside.width, after.width);
      EXPECT_EQ(beside.height, after.height);
      EXPECT_EQ(beside.colorDepth, after.colorDepth);
      EXPECT_TRUE(beside.palette == after.palette);
      EXPECT_EQ(results[0].fileWidth(), results[1].fileWidth());
      EXPECT_EQ(results[0].fileHeight(), results[1].fileHeight());
      EXPECT_TRUE(beside.pixels == after.pixels) << "the pixels differ";
      queue::QueueEntry a = stored(slots[0]), b = stored(slots[1]);
      EXPECT_EQ(a.width, b.width);
      EXPECT_EQ(a.height, b.height);
      EXPECT_EQ(a.colorDepth, b.colorDepth);
      EXPECT_TRUE(a.thumbnail == b.thumbnail);
    }
  }
}

// A key while the decode runs beside the fit ends both at once, wherever it
// comes: nothing is left behind, and the second thread is gone (a thread
// left writing into freed rows is what the sanitizer runs catch).
TEST_F(PreparationTest, AStopEndsTheDecodeBesideTheFitAtOnce) {
  int slot = addJpeg("big.jpg", 2001, 1335);  // decoded at 751 x 501, fitted to 640 x 427
  work.saverWindowLoaded = true;
  int calls = 0;
  onEvents = [&] { ++calls; };
  PrepareContext c = ctx();
  ASSERT_TRUE(PrepareNextImage(c, slot));  // makes the cached facts
  working.clear();
  calls = 0;
  ASSERT_TRUE(PrepareNextImage(c, slot));
  const int total = calls;
  ASSERT_GE(total, 3);  // at least one during the decode, and after the fit and the gamma
  for (int stopAt : {1, 2}) {
    SCOPED_TRACE("stop at event call " + std::to_string(stopAt) + " of " + std::to_string(total));
    working.clear();
    calls = 0;
    int after = 0;
    onEvents = [&] {
      if (++calls == stopAt) work.stopRequested = true;
      if (calls > stopAt) ++after;
    };
    const int unloadsBefore = unloads;
    EXPECT_FALSE(PrepareNextImage(c, slot));
    EXPECT_EQ(unloads, unloadsBefore + 1);
    // Events run again only while the stopped decode winds up its row.
    EXPECT_LE(after, 2) << "work went on after the key";
    EXPECT_EQ(working.contents(), 0);
    EXPECT_EQ(scratch.contents(), 0);
    EXPECT_FALSE(work.preparing);
    EXPECT_EQ(work.callbackDepth, 0);
    work.stopRequested = false;
    onEvents = nullptr;
  }
  ASSERT_TRUE(PrepareNextImage(c, slot));
  EXPECT_EQ(working.xresolution(), 640);
  EXPECT_EQ(working.yresolution(), 427);
}

// A file that ends early comes out beside the fit as it does without it.
TEST_F(PreparationTest, ATruncatedJpegEndsBesideTheFitAsWithout) {
  std::vector<std::uint8_t> whole = testing::MakeJpeg({2560, 1920, Photo(2560, 1920), testing::JpegKind::kColor, 90});
  whole.resize(whole.size() / 2);
  queue::test::writeFile(world.dir / "cut.jpg", whole);
  bool outcome[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(world.add("cut.jpg"), -1);
    const int slot = queue::SlotOf(world.state.header, world.state.header.count);
    PrepareContext c = ctx();
    c.decodeBesideFit = i == 0;
    working.clear();
    outcome[i] = PrepareNextImage(c, slot);
    EXPECT_EQ(working.contents(), outcome[i] ? 1 : 0);
    EXPECT_FALSE(work.preparing);
    EXPECT_EQ(work.callbackDepth, 0);
    EXPECT_FALSE(world.env.loading);
  }
  EXPECT_EQ(outcome[0], outcome[1]);
  EXPECT_FALSE(outcome[0]);
}

// A large file is read a piece at a time with events let through, so a key
// during the read breaks it off at once instead of after the whole file.
TEST_F(PreparationTest, InputDuringALongReadBreaksItOff) {
  const std::uint64_t size = 300ull << 20;  // sparse: no disk space taken
  int slot = addJpeg("huge.jpg", 64, 48);
  ASSERT_EQ(::truncate((world.dir / "huge.jpg").c_str(), static_cast<off_t>(size)), 0);
  int calls = 0;
  FileRead whole = ReadImageFileBytes(world.dir / "huge.jpg", [&] { return ++calls > 0; });
  EXPECT_EQ(whole.bytes.size(), size);
  EXPECT_GE(calls, static_cast<int>(size >> 20) - 1);  // a chance for events every MiB
  whole = {};

  work.saverWindowLoaded = true;
  calls = 0;
  onEvents = [&] {
    if (++calls == 3) work.stopRequested = true;  // a key while the file is read
  };
  PrepareContext c = ctx();
  EXPECT_FALSE(PrepareNextImage(c, slot));
  EXPECT_EQ(calls, 3) << "the read went on after the key";
  EXPECT_GE(unloads, 1);
  EXPECT_EQ(work.callbackDepth, 0);
  EXPECT_EQ(working.contents(), 0);
}

TEST_F(PreparationTest, UnreadableFileFailsQuietly) {
  queue::test::writeText(world.dir / "broken.jpg", "not a picture at all");
  ASSERT_EQ(world.add("broken.jpg"), -1);
  PrepareContext c = ctx();
  EXPECT_FALSE(PrepareNextImage(c, queue::SlotOf(world.state.header, 1)));
  EXPECT_FALSE(work.preparing);
  EXPECT_EQ(work.callbackDepth, 0);
  EXPECT_FALSE(world.state.fileBusy);
  EXPECT_TRUE(world.dialogs.shown.empty());
}

// A FIFO in place of a queued picture (made after the picture was added)
// is a read error in every load, at once: nobody ever writes to it.
TEST_F(PreparationTest, AFifoInPlaceOfAPictureIsAReadErrorInEveryLoad) {
  const int slot = addJpeg("pipe.jpg", 64, 48);
  const std::string fifo = world.dir / "pipe.jpg";
  ASSERT_EQ(::unlink(fifo.c_str()), 0);
  ASSERT_TRUE(lumadex::testing::MakeFifo(fifo));
  struct Row {
    const char* name;
    std::function<int()> load;
    int expected;  // the error number (-1: the preparation failed)
  };
  const std::vector<Row> rows = {
      {"file bytes", [&] { return ReadImageFileBytes(fifo).error; }, 53},
      {"saver load", [&] {
         PrepareContext c = ctx();
         return LoadImageFile(c, working, fifo, kFormatJpg).error;
       }, 53},
      {"direct load (chooser, position)", [&] {
         PrepareContext c = ctx();
         return LoadImageDirect(c, working, fifo, kFormatJpg);
       }, 53},
      {"thumbnail load (properties, tool)", [&] {
         PrepareContext c = ctx();
         return LoadImageForThumbnail(c, working, fifo);
       }, 53},
      {"saver preparation", [&] {
         PrepareContext c = ctx();
         return PrepareNextImage(c, slot) ? 0 : -1;
       }, -1},
  };
  for (const Row& row : rows) {
    working.clear();
    EXPECT_EQ(lumadex::testing::ReturnsWithoutBlocking(fifo, row.load), row.expected) << row.name;
    EXPECT_EQ(working.contents(), 0) << row.name;
  }
  EXPECT_EQ(work.callbackDepth, 0);
  EXPECT_FALSE(work.preparing);
}

// The formats of the codec modules are decoded on a thread of their own
// while events run: the picture, its file size and the flags after the
// load are those of the plain decode on the calling thread.
TEST_F(PreparationTest, AModulePictureDecodedBesideTheEventsIsThePlainDecodesPicture) {
  testing::ModernFixture still;
  still.width = 40;
  still.height = 30;
  still.pixels = testing::TestPattern(40, 30, 8, false, false);
  testing::ModernFixture animated = still;
  animated.frames = 2;
  testing::TiffFixture tiff{.width = 3, .height = 2, .data = testing::Bytes{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
                                                                   130, 140, 150, 160, 170, 180}};
  struct Row {
    const char* name;
    testing::Bytes file;
    int format;
  };
  const Row rows[] = {{"still.webp", testing::MakeWebp(still), kFormatWebp},
                      {"animated.webp", testing::MakeWebp(animated), kFormatWebp},
                      {"picture.avif", testing::MakeAvif(still), kFormatAvif},
                      {"picture.heic", testing::MakeHeif(still), kFormatHeif},
                      {"picture.jxl", testing::MakeJxl(still), kFormatJxl},
                      {"picture.tif", testing::MakeTiff(tiff), kFormatTif}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    queue::test::writeFile(world.dir / row.name, row.file);
    PrepareContext c = ctx();
    Picbuf plain;
    ASSERT_EQ(LoadImageDirect(c, plain, world.dir / row.name, row.format), 0);
    working.clear();
    LoadOutcome o = LoadImageFile(c, working, world.dir / row.name, row.format);
    ASSERT_TRUE(o.loaded) << o.error;
    ASSERT_EQ(working.contents(), 1);
    EXPECT_EQ(working.picture().width, plain.picture().width);
    EXPECT_EQ(working.picture().height, plain.picture().height);
    EXPECT_EQ(working.picture().colorDepth, plain.picture().colorDepth);
    EXPECT_EQ(working.picture().pixels, plain.picture().pixels);
    EXPECT_EQ(working.fileWidth(), plain.fileWidth());
    EXPECT_EQ(working.fileHeight(), plain.fileHeight());
    EXPECT_EQ(work.callbackDepth, 0);
    EXPECT_FALSE(world.env.loading);
  }
  EXPECT_EQ(AbandonedDecodesRunning(), 0);
}

// On this 640 x 480 screen a JPEG XL picture of 8000 x 8000 would cost far
// more than four screen buffers: refused with the memory error. A photo of
// 6 megapixels costs more than that too, but photographs are decoded.
TEST_F(PreparationTest, AJpegXlBombIsRefusedWithTheMemoryErrorAndAPhotoIsNot) {
  queue::test::writeFile(world.dir / "bomb.jxl", testing::MakeJxlUpsampled(8000, 8000, 8));
  queue::test::writeFile(world.dir / "photo.jxl", testing::MakeJxlUpsampled(3000, 2000, 4));
  PrepareContext c = ctx();
  EXPECT_EQ(LoadImageDirect(c, working, world.dir / "bomb.jxl", kFormatJxl), ErrorNumber(ImageError::kNoMemory));
  EXPECT_EQ(working.contents(), 0);
  EXPECT_EQ(LoadImageDirect(c, working, world.dir / "photo.jxl", kFormatJxl), 0);
  ASSERT_EQ(working.contents(), 1);
  EXPECT_EQ(working.picture().width, 3000);
}

TEST_F(PreparationTest, WriteBackKeepsAnEditMadeMeanwhile) {
  int slot = addJpeg("photo.jpg", 320, 200);
  // While the picture loads, the configuration window moves the picture.
  onEvents = [&] {
    if (auto e = queue::ReadEntryRecord(world.env.queueFilePath, slot); e && e->originX != 77) {
      e->originX = 77;
      queue::WriteEntryRecord(world.env.queueFilePath, slot, *e);
    }
  };
  PrepareContext c = ctx();
  ASSERT_TRUE(PrepareNextImage(c, slot));
  queue::QueueEntry e = stored(slot);
  EXPECT_EQ(e.originX, 77);       // the edit stays
  EXPECT_NE(e.infoValid, 0);      // and the cached facts arrived
}

TEST_F(PreparationTest, ThumbnailCellWriteBackKeepsAnEditMadeMeanwhile) {
  // A big picture, so that its read and decode outlast the edit by far.
  int slot = addJpeg("photo.jpg", 3000, 2000);
  // As soon as the browser opens the picture to build its thumbnail,
  // another window moves the picture.
  int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (world.dir / "photo.jpg").c_str(), IN_OPEN), 0);
  bool factsWereStillOld = false;
  std::thread editor([&] {
    char event[sizeof(inotify_event) + 256];
    if (::read(watch, event, sizeof event) <= 0) return;
    queue::EditEntry(world.env.queueFilePath, slot, [&](queue::QueueEntry& e) {
      factsWereStillOld = e.infoValid == 0;
      e.originY = 55;
      return true;
    });
  });
  world.env.screenColorDepth = 24;
  PrepareContext c = ctx();
  ThumbnailCellContext cell{c, nullptr, world.dialogs};
  PrepareThumbnailCell(cell, 1);
  editor.join();
  ::close(watch);
  ASSERT_TRUE(factsWereStillOld) << "the edit came after the write-back";
  EXPECT_EQ(working.xresolution(), 74);
  queue::QueueEntry e = stored(slot);
  EXPECT_EQ(e.originY, 55);   // the edit stays
  EXPECT_NE(e.infoValid, 0);  // and the thumbnail's facts arrived
  EXPECT_EQ(e.width, 3000);
}

TEST_F(PreparationTest, ThumbnailBrowserCells) {
  addJpeg("photo.jpg", 640, 400);
  queue::test::writeText(world.dir / "notes.txt", "text");
  ASSERT_EQ(world.add("notes.txt"), -1);
  addJpeg("gone.jpg", 64, 64);
  std::filesystem::remove(world.dir / "gone.jpg");
  world.env.screenColorDepth = 24;
  PrepareContext c = ctx();
  ThumbnailCellContext cell{c, nullptr, world.dialogs};

  PrepareThumbnailCell(cell, 1);
  EXPECT_EQ(working.xresolution(), 74);
  EXPECT_EQ(working.yresolution(), 46);
  EXPECT_NE(stored(queue::SlotOf(world.state.header, 1)).infoValid, 0);  // the thumbnail was kept

  for (int position : {0, 3}) {
    working.clear();
    PrepareThumbnailCell(cell, position);
    ASSERT_EQ(working.contents(), 1) << position;
    EXPECT_EQ(working.xresolution(), 74);
    EXPECT_EQ(ColourCount(working.picture()), 1u) << position;  // black
  }
  PrepareThumbnailCell(cell, 2);
  ASSERT_EQ(world.dialogs.messages().size(), 1u);
  EXPECT_EQ(world.dialogs.messages()[0], (world.dir / "notes.txt") + " is not a recognized file type.");
}

}  // namespace
}  // namespace lumadex::imaging
