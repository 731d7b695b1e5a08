// SPDX-License-Identifier: GPL-3.0-or-later
//
// The codec modules as the program uses them: every module opens from the
// build tree, and each format decodes through its module's table, from the
// size read to the colour conversion of an embedded profile.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "imaging/avif.h"
#include "imaging/codec_modules.h"
#include "imaging/decode_by_content.h"
#include "imaging/heif.h"
#include "imaging/jxl.h"
#include "imaging/lib_builders.h"
#include "imaging/modern_builders.h"
#include "imaging/tiff.h"
#include "imaging/webp.h"

namespace lumadex::imaging {
namespace {

using namespace testing;

TEST(CodecModules, EveryModuleOpensFromTheBuildTree) {
  ASSERT_EQ(AllCodecModules().size(), 6u);
  for (CodecModuleId id : AllCodecModules()) {
    const CodecModuleStatus s = CodecModuleState(id);
    SCOPED_TRACE(s.name);
    EXPECT_TRUE(s.loaded) << s.problem;
    EXPECT_TRUE(s.problem.empty());
    EXPECT_EQ(s.path, CodecModuleFolder() + "/liblumadex-codec-" + s.name + ".so");
    const CodecModuleTable* t = LoadCodecModule(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->abi, kCodecModuleAbi);
    EXPECT_STREQ(t->name, CodecModuleName(id));
    // The second look-up is the same open module.
    EXPECT_EQ(LoadCodecModule(id), t);
  }
}

struct ModuleCase {
  const char* name;
  CodecModuleId module;
  Bytes (*make)();
  int width, height;
};

Bytes Tiff() {
  return MakeTiff({.width = 2, .height = 2, .data = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9}});
}
ModernFixture Pattern() {
  ModernFixture f;
  f.width = 5;
  f.height = 3;
  f.pixels = TestPattern(5, 3, 8, false, false);
  return f;
}
Bytes Webp() { return MakeWebp(Pattern()); }
Bytes Avif() { return MakeAvif(Pattern()); }
Bytes Heif() { ModernFixture f = Pattern(); f.lossless = false; return MakeHeif(f); }
Bytes Jxl() { return MakeJxl(Pattern()); }

class ModuleDecode : public ::testing::TestWithParam<ModuleCase> {};

// By content, as the saver and the tool decode: the probe in the program
// picks the module, whose table reads the size and decodes.
TEST_P(ModuleDecode, DecodesThroughItsModule) {
  const ModuleCase& c = GetParam();
  const Bytes file = c.make();
  const ContentDecoder* d = FindContentDecoder(file);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->name, CodecModuleName(c.module));
  InfoResult info = ReadInfoByContent(file, Limits{});
  ASSERT_TRUE(info.ok()) << info.errorNumber();
  EXPECT_EQ(info->width, c.width);
  DecodeResult r = DecodeByContent(file, Limits{});
  ASSERT_TRUE(r.ok()) << r.errorNumber();
  EXPECT_EQ(r->width, c.width);
  EXPECT_EQ(r->height, c.height);
  EXPECT_TRUE(CodecModuleState(c.module).loaded);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ModuleDecode,
    ::testing::Values(ModuleCase{"tiff", CodecModuleId::kTiff, Tiff, 2, 2},
                      ModuleCase{"webp", CodecModuleId::kWebp, Webp, 5, 3},
                      ModuleCase{"avif", CodecModuleId::kAvif, Avif, 5, 3},
                      ModuleCase{"heif", CodecModuleId::kHeif, Heif, 5, 3},
                      ModuleCase{"jxl", CodecModuleId::kJxl, Jxl, 5, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The TIFF module writes as well as reads: what it writes reads back.
TEST(CodecModules, TiffModuleWritesWhatItReads) {
  Image img;
  img.width = 3;
  img.height = 2;
  img.pixels.assign(3 * 2 * 4, 0);
  for (int x = 0; x < 3; ++x) PutPixel(img.row(1) + x * 4, Rgb{10, 200, static_cast<std::uint8_t>(x * 100)});
  const std::string path = ::testing::TempDir() + "/module-written.tif";
  ASSERT_TRUE(WriteTiff(img, path));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  Bytes file(4096);
  file.resize(std::fread(file.data(), 1, file.size(), f));
  std::fclose(f);
  DecodeResult r = DecodeTiff(file, Limits{});
  ASSERT_TRUE(r.ok()) << r.errorNumber();
  EXPECT_EQ(r->at(2, 1), (Rgb{10, 200, 200}));
}

// The first need of a module comes from several threads at once (the
// saver's preparation beside the queue's thumbnails): every thread gets
// the one table and its picture. Each test runs in a process of its own,
// so no module is open before this one starts.
TEST(CodecModules, FirstUseFromManyThreadsAtOnceOpensEachModuleOnce) {
  const Bytes webp = Webp(), tiff = Tiff();
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<const CodecModuleTable*> tables(kThreads);
  std::vector<int> widths(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      const CodecModuleId id = i % 2 ? CodecModuleId::kWebp : CodecModuleId::kTiff;
      DecodeResult r = DecodeByContent(i % 2 ? webp : tiff, Limits{});
      tables[i] = LoadCodecModule(id);
      widths[i] = r.ok() ? r->width : -1;
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(widths[i], i % 2 ? 5 : 2) << i;
    EXPECT_EQ(tables[i], tables[i % 2]) << i;
    EXPECT_NE(tables[i], nullptr) << i;
  }
}

}  // namespace
}  // namespace lumadex::imaging
