// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Rows passed from a decoding thread to readers on others through the
// handover's ring, which is far smaller than the picture.
#include "imaging/row_handover.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "imaging/resample.h"

namespace lumadex::imaging {
namespace {

// A picture whose every pixel differs from its neighbours.
Image Pattern(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.colorDepth = 24;
  img.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = img.row(y) + 4 * x;
      p[0] = static_cast<std::uint8_t>(x * 7 + y * 13);
      p[1] = static_cast<std::uint8_t>(x * 31 ^ y * 5);
      p[2] = static_cast<std::uint8_t>((x + y) * 3);
      p[3] = 0xff;
    }
  return img;
}

// The decoder's side: announces the picture, and writes its rows where the
// plan says, copying them from `source`.
void Decode(RowHandover& rows, const Image& source) {
  if (rows.announce(source.width, source.height, 24, 1)) {
    for (int y = 0; y < source.height;) {
      int count = 0;
      std::uint8_t* row = rows.rowsToWrite(y, 5, count);  // never past the last row
      if (!row) break;
      for (int i = 0; i < count; ++i) std::memcpy(row + rows.stride() * i, source.row(y + i), source.stride());
      y += count;
      rows.rowsDone(y);
    }
  }
  rows.end();
}

// Two readers resample the same rows as they come, the way the fit and the
// thumbnail do, through a ring of a few dozen rows, and get exactly what
// the whole picture gives, whether the height shrinks or grows (a growing
// window may step one row back), and whichever reader is slower.
TEST(RowHandover, TwoReadersThroughTheRingGetWhatTheWholePictureGives) {
  struct Case {
    const char* name;
    int height, firstHeight, secondHeight;
    bool firstSlow;
  };
  const Case cases[] = {
      {"both shrink", 600, 301, 37, false},
      {"one grows", 200, 457, 20, false},
      {"the fit is the slower", 600, 301, 37, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image source = Pattern(97, c.height);
    RowHandover rows;
    std::thread decoder([&] { Decode(rows, source); });
    const auto start = rows.waitForStart([] { return true; });
    ASSERT_TRUE(start);
    const int window = std::max(RowWindow(c.height, c.firstHeight), RowWindow(c.height, c.secondHeight));
    rows.passThroughRing(2, window);
    Image second;
    std::thread other([&] {
      second = ResizeRows([&](int y) { return rows.waitForRow(y, nullptr, 1); }, start->width, start->height, 24,
                          60, c.secondHeight);
      rows.readerDone(1);
    });
    Image first = ResizeRows(
        [&](int y) {
          if (c.firstSlow && y % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return rows.waitForRow(y, [] { return true; }, 0);
        },
        start->width, start->height, 24, 130, c.firstHeight);
    rows.readerDone(0);
    other.join();
    rows.waitForEnd([] { return true; });
    decoder.join();
    const Image wholeFirst = Resize(source, 130, c.firstHeight);
    const Image wholeSecond = Resize(source, 60, c.secondHeight);
    EXPECT_EQ(first.height, c.firstHeight);
    EXPECT_TRUE(first.pixels == wholeFirst.pixels);
    EXPECT_EQ(second.height, c.secondHeight);
    EXPECT_TRUE(second.pixels == wholeSecond.pixels);
  }
}

// A decoder waiting for room in a full ring, while its reader waits for
// nothing more, is let go by a stop: the write is refused and the decode
// ends.
TEST(RowHandover, AStopLetsGoADecoderWaitingForRoom) {
  const Image source = Pattern(16, 500);
  RowHandover rows;
  std::thread decoder([&] { Decode(rows, source); });
  ASSERT_TRUE(rows.waitForStart([] { return true; }));
  rows.passThroughRing(1, 2);
  ASSERT_NE(rows.waitForRow(0, nullptr, 0), nullptr);  // and then no other row
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  rows.stop();
  EXPECT_TRUE(rows.waitForEnd([] { return true; }));
  decoder.join();
  EXPECT_EQ(rows.waitForRow(499, nullptr, 0), nullptr);
}

}  // namespace
}  // namespace lumadex::imaging
