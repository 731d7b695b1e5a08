// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool/demo_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "imaging/decode_by_content.h"
#include "imaging/ico.h"
#include "imaging/preparation.h"
#include "queue/record_io.h"
#include "support/temp_dir.h"

namespace lumadex::tool {
namespace {

TEST(Demo, MakesAQueueOfEveryTypeThatDecodes) {
  lumadex::testing::TempDir dir;
  std::ostringstream out, err;
  // The demo command gets only the target folder and writes demo.qu2 into it; its error stream is
  // shown if it fails.
  ASSERT_EQ(RunDemoCommand({dir.path()}, out, err), 0) << err.str();
  auto header = queue::ReadHeaderRecord(dir.file("demo.qu2"));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->count, 12);
  // Used plus free slots give the queue's full capacity of 6000, whatever the demo filled.
  EXPECT_EQ(header->count + header->freeCount, 6000);
  std::set<std::string> types, extensions;
  bool tiled = false, fixedOrigin = false;
  for (int p = 1; p <= header->count; ++p) {
    auto e = queue::ReadEntryRecord(dir.file("demo.qu2"), queue::SlotOf(*header, p));
    ASSERT_TRUE(e);
    // Stored paths are padded with trailing spaces; find_last_not_of(' ') + 1 cuts them off, e.g.
    // "a.bmp   " keeps its first 5 characters.
    std::string path = e->path.substr(0, e->path.find_last_not_of(' ') + 1);
    extensions.insert(std::filesystem::path(path).extension().string());
    tiled |= e->tiled != 0;
    fixedOrigin |= e->originX != 0;
    imaging::FileRead file = imaging::ReadImageFileBytes(path);
    ASSERT_EQ(file.error, 0) << path;
    imaging::DecodeResult d = imaging::DecodeByContent(file.bytes, {}, {}, imaging::IcoContentDecoders());
    ASSERT_TRUE(d) << path << " error " << d.errorNumber();
    // Types are counted by the decoder that recognises the bytes, not by extension, so each file
    // must decode by its content alone.
    types.insert(imaging::FindContentDecoder(file.bytes, imaging::IcoContentDecoders())->name);
  }
  EXPECT_EQ(extensions, (std::set<std::string>{".bmp", ".rle", ".gif", ".pcx", ".tga", ".tif", ".jpg", ".png", ".ico"}));
  // Nine extensions but eight decoder names, because the ".rle" file is matched by the bitmap
  // decoder.
  EXPECT_EQ(types.size(), 8u);  // ".rle" is a bitmap too
  EXPECT_TRUE(tiled);
  EXPECT_TRUE(fixedOrigin);
  EXPECT_EQ(out.str(), dir.file("demo.qu2") + "\n");
}

}  // namespace
}  // namespace lumadex::tool
