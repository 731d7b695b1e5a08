// SPDX-License-Identifier: GPL-3.0-or-later
// The queue file's bytes, pinned one field at a time.
#include <gtest/gtest.h>

#include "common/text.h"
#include "queue/header_repair.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"
#include "queue/records.h"
#include "queue_fixture.h"

namespace lumadex::queue {
namespace {

using test::QueueWorld;
using test::readFile;

// Reads a little-endian 16-bit value at byte at, the way the queue file stores its integers; a
// stored -1 reads back as 0xFFFF.
std::uint16_t le16(const std::vector<std::uint8_t>& b, size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

struct SlotRow {
  const char* name;
  int slot;
  Int16 token;
};
class SlotTokenTest : public ::testing::TestWithParam<SlotRow> {};
// A slot token is the slot number with its two bytes exchanged. For example, 6000 is 0x1770 and is
// stored as 0x7017, and 256 becomes 0x0001.
TEST_P(SlotTokenTest, ExchangesTheTwoBytesBothWays) {
  EXPECT_EQ(EncodeSlot(GetParam().slot), GetParam().token);
  EXPECT_EQ(DecodeSlot(GetParam().token), GetParam().slot);
}
INSTANTIATE_TEST_SUITE_P(Slots, SlotTokenTest,
                         ::testing::Values(SlotRow{"one", 1, 0x0100}, SlotRow{"two", 2, 0x0200},
                                           SlotRow{"byte", 255, -256},  // 0xFF00 stored signed
                                           SlotRow{"carry", 256, 0x0001}, SlotRow{"last", 6000, 0x7017}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 25600-byte header holds the signature, position at 3, and two 128-byte folders from 5 to
// 260. Small fields run up to 298 and blanks fill the space to 1599. Then come the order table of
// 6000 two-byte tokens from 1600 and the free stack of 6000 tokens from 13600 to the end.
TEST(QueueLayout, EmptyHeaderIsByteExact) {
  QueueHeader h;
  InitQueueHeader(h);
  const auto b = EncodeHeader(h);
  ASSERT_EQ(b.size(), 25600u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "QU2");
  EXPECT_EQ(le16(b, 3), 0);       // Position
  EXPECT_EQ(le16(b, 267), 0);     // Count
  EXPECT_EQ(le16(b, 269), 6000);  // FreeCount
  for (size_t i = 299; i < 1600; ++i) ASSERT_EQ(b[i], ' ') << i;
  for (size_t i = 1600; i < 13600; ++i) ASSERT_EQ(b[i], 0) << i;
  // FreeSlots[1] names slot 6000, FreeSlots[6000] (the top) slot 1.
  EXPECT_EQ(b[13600], 0x17);
  EXPECT_EQ(b[13601], 0x70);
  // The top of the stack holds the token for slot 1, so the first addition takes slot 1 and the
  // next slot 2.
  EXPECT_EQ(b[25598], 0x00);
  EXPECT_EQ(b[25599], 0x01);
  // Folders of a fresh header are blanks.
  EXPECT_EQ(b[5], ' ');
  EXPECT_EQ(b[260], ' ');
}

TEST(QueueLayout, HeaderFieldsSitAtTheirOffsets) {
  QueueHeader h;
  InitQueueHeader(h);
  // Each field gets a distinct value so a swapped or shifted offset shows up; position 0x0102
  // lands low byte first.
  h.position = 0x0102;
  h.order = 1;
  h.gammaCorrect = -1;
  h.largeHeight = 0x1234;
  h.largeWidth = 0x2345;
  h.smallHeight = 0x3456;
  h.smallWidth = 0x4567;
  h.thresholdWidth = 0x5678;
  h.thresholdHeight = 0x6789;
  h.preserved1 = 7;
  h.preserved2 = 9;
  h.relinkFolder = "/r/";
  h.imageFolder = "/i/";
  const auto b = EncodeHeader(h);
  EXPECT_EQ(b[3], 0x02);
  EXPECT_EQ(b[4], 0x01);
  EXPECT_EQ(std::string(b.begin() + 5, b.begin() + 9), "/r/ ");
  EXPECT_EQ(std::string(b.begin() + 133, b.begin() + 137), "/i/ ");
  EXPECT_EQ(le16(b, 261), 1);
  EXPECT_EQ(le16(b, 263), 0xFFFF);
  EXPECT_EQ(le16(b, 265), 7);
  EXPECT_EQ(le16(b, 271), 9);
  EXPECT_EQ(le16(b, 281), 0x1234);
  EXPECT_EQ(le16(b, 283), 0x2345);
  EXPECT_EQ(le16(b, 289), 0x3456);
  EXPECT_EQ(le16(b, 291), 0x4567);
  EXPECT_EQ(le16(b, 295), 0x5678);
  EXPECT_EQ(le16(b, 297), 0x6789);
  // Decoding and encoding again must give back the same bytes.
  auto back = DecodeHeader(b);
  ASSERT_TRUE(back);
  EXPECT_EQ(EncodeHeader(*back), b);
}

// An entry is a 260-byte path, then a two-byte tag at 260, then a value whose size the tag sets.
// Tag 2 carries a two-byte integer (5114 bytes in all) and tag 7 an eight-byte date (5120), so
// every later field moves by six.
TEST(QueueLayout, EntryGrowsFrom5114To5120WhenItsTimeBecomesADate) {
  QueueEntry e;
  e.path = "/pics/sun.bmp";
  e.tiled = -1;
  e.thumbnail.fill(0xAB);
  auto small = EncodeEntry(e);
  ASSERT_EQ(small.size(), 5114u);
  EXPECT_EQ(le16(small, 260), 2);    // tag
  EXPECT_EQ(le16(small, 262), 0);    // the integer 0
  EXPECT_EQ(le16(small, 264), 0xFFFF);  // Tiled
  // A byte 850 past Tiled falls inside the thumbnail.
  EXPECT_EQ(small[264 + 850], 0xAB);

  e.fileTime = FileTime::fromDate(36526.75);  // 1 January 2000, 18:00
  e.infoValid = -1;
  auto big = EncodeEntry(e);
  ASSERT_EQ(big.size(), 5120u);
  EXPECT_EQ(le16(big, 260), 7);
  const std::vector<std::uint8_t> date{0x00, 0x00, 0x00, 0x00, 0xD8, 0xD5, 0xE1, 0x40};
  EXPECT_EQ(std::vector<std::uint8_t>(big.begin() + 262, big.begin() + 270), date);
  EXPECT_EQ(le16(big, 270), 0xFFFF);  // Tiled moved to 270
  EXPECT_EQ(le16(big, 282), 0xFFFF);  // InfoValid at v+12
  auto back = DecodeEntry(big);
  ASSERT_TRUE(back);
  EXPECT_EQ(EncodeEntry(*back), big);
  EXPECT_EQ(back->fileTime, e.fileTime);
}

TEST(QueueLayout, TextFieldsArePaddedOrCutAndNeverSplitACharacter) {
  QueueEntry e;
  e.path = std::string(260, 'p');
  auto b = EncodeEntry(e);
  EXPECT_EQ(b[259], 'p');
  // A path fills exactly 260 bytes, so a full one runs straight into the tag.
  EXPECT_EQ(le16(b, 260), 2);  // no blank between a full path and the tag

  // 258 ASCII bytes then a three-byte character: the cut falls before it.
  e.path = std::string(258, 'a') + "\xE2\x82\xAC";
  b = EncodeEntry(e);
  EXPECT_EQ(b[257], 'a');
  // The three-byte character would need bytes 258 to 260, one past the field, so it is dropped and
  // blanks fill what is left.
  EXPECT_EQ(b[258], ' ');
  EXPECT_EQ(b[259], ' ');
  // cutToField keeps whole UTF-8 characters: with room for 3 bytes the two-byte character is left
  // out, and with 4 it fits.
  EXPECT_EQ(cutToField("ab\xC3\xA9", 3), "ab");
  EXPECT_EQ(cutToField("ab\xC3\xA9", 4), "ab\xC3\xA9");
}

TEST(QueueLayout, DamagedSlotWithTagZeroHasNoValueBytes) {
  // An all-zero record decodes with tag 0 and no value bytes, giving 5112. An unknown tag, a
  // 5113-byte record and a header one byte short are all refused.
  std::vector<std::uint8_t> zeros(5120, 0);
  auto e = DecodeEntry(zeros);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->fileTime.tag, 0);
  EXPECT_EQ(e->encodedSize(), 5112u);
  zeros[260] = 9;  // a tag no writer makes
  EXPECT_FALSE(DecodeEntry(zeros));
  EXPECT_FALSE(DecodeEntry(std::vector<std::uint8_t>(5113, 0x20)));  // cut short
  EXPECT_FALSE(DecodeHeader(std::vector<std::uint8_t>(25599, 0)));
}

TEST(QueueLayout, FirstAndSecondEntriesLandAt25600And30720) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  // w.add gives -1 for an added picture and 0 for a refused one.
  ASSERT_EQ(w.add("a.bmp"), -1);
  ASSERT_EQ(w.add("b.bmp"), -1);
  const auto b = readFile(w.env.queueFilePath);
  // Slot n starts at 25600 + (n - 1) * 5120, so slot 2 is at 30720. The last record is written at
  // its encoded 5114 bytes, which sets the file size.
  ASSERT_EQ(b.size(), 30720u + 5114u);
  // The extra 6 bytes cover "/a.bmp".
  EXPECT_EQ(std::string(b.begin() + 25600, b.begin() + 25600 + w.dir.path().size() + 6), w.dir / "a.bmp");
  EXPECT_EQ(std::string(b.begin() + 30720, b.begin() + 30720 + w.dir.path().size() + 6), w.dir / "b.bmp");
  EXPECT_EQ(le16(b, 1600), 0x0100);  // OrderTable[1] = slot 1
  EXPECT_EQ(le16(b, 1602), 0x0200);  // OrderTable[2] = slot 2
  EXPECT_EQ(le16(b, 269), 5998);
}

TEST(QueueLayout, DeletingPositionOneOfThreeFreesItsSlotForTheNextAddition) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) ASSERT_EQ(w.add(n), -1);
  ASSERT_TRUE(PatchHeaderPosition(w.env.queueFilePath, 2));  // as the saver leaves it
  // Deleting position 1 shifts positions 2 and 3 down, pushes slot 1 onto the free stack and moves
  // the saved position from 2 to 1. The picture file stays because of QueueOnly.
  ASSERT_TRUE(DeleteEntry(w.ctx, 1, DeleteChoice::QueueOnly));
  auto h = ReadHeaderRecord(w.env.queueFilePath);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->count, 2);
  EXPECT_EQ(h->freeCount, 5998);
  EXPECT_EQ(SlotOf(*h, 1), 2);
  EXPECT_EQ(SlotOf(*h, 2), 3);
  // freeSlots is indexed from 0 here, so with 5998 free the top is at index 5997.
  EXPECT_EQ(DecodeSlot(h->freeSlots[5997]), 1);  // pushed on top
  EXPECT_EQ(h->position, 1);
  EXPECT_TRUE(std::filesystem::exists(w.dir / "a.bmp"));  // queue only

  // The next addition pops slot 1 off the top, so position 3 reuses the freed record.
  ASSERT_EQ(w.add("d.bmp"), -1);
  h = ReadHeaderRecord(w.env.queueFilePath);
  EXPECT_EQ(SlotOf(*h, 3), 1);
  auto e = ReadEntryRecord(w.env.queueFilePath, 1);
  ASSERT_TRUE(e);
  EXPECT_EQ(trimBlanks(e->path), w.dir / "d.bmp");
  EXPECT_TRUE(CheckSlots(*h).ok());
}

TEST(QueueLayout, SixThousandEntriesFitAndOneMoreIsRefused) {
  QueueWorld w;
  ASSERT_TRUE(OpenCurrentQueue(w.ctx));
  // Fill the header to 5999 entries in memory; the 6000th goes through AddImage.
  for (int p = 1; p <= 5999; ++p) {
    w.state.header.count = static_cast<Int16>(p);
    // On a fresh stack, slots come off in order, so each slot equals its position.
    ASSERT_EQ(TakeFreeSlot(w.state.header, p), p);
  }
  // Only the header is written, so no records exist for those slots. The 6000th addition alone
  // sets the file size to its slot's offset plus 5114.
  ASSERT_TRUE(WriteHeaderRecord(w.env.queueFilePath, w.state.header));
  ASSERT_EQ(w.add("last.bmp"), -1);
  EXPECT_EQ(w.state.header.count, 6000);
  EXPECT_EQ(w.state.header.freeCount, 0);
  EXPECT_TRUE(CheckSlots(w.state.header).ok());
  const auto sizeBefore = std::filesystem::file_size(w.env.queueFilePath);
  EXPECT_EQ(sizeBefore, layout::slotOffset(6000) + 5114);
  // The 6001st addition is refused with one message and no bytes written.
  EXPECT_EQ(w.add("more.bmp"), 0);
  EXPECT_EQ(w.state.header.count, 6000);
  ASSERT_EQ(w.dialogs.messages().size(), 1u);
  EXPECT_EQ(w.dialogs.messages()[0],
            "There are 6,000 entries in this queue.  Lumadex32 cannot support more, so addtional files are not "
            "allowed.");
  EXPECT_EQ(std::filesystem::file_size(w.env.queueFilePath), sizeBefore);
}

}  // namespace
}  // namespace lumadex::queue
