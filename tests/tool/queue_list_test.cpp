// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's queue listing and check on damaged queues: every entry that
// can be read is listed, the others are marked, the check fails on them,
// and names cannot break the lines or fields of the text output.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "queue/layout.h"
#include "queue/records.h"
#include "support/temp_dir.h"
#include "tool/queue_command.h"

namespace lumadex::tool {
namespace {

namespace layout = queue::layout;
using lumadex::testing::TempDir;

struct ToolRun {
  int status;
  std::string out, err;
};
ToolRun RunTool(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunQueueCommand(args, out, err);
  return {status, out.str(), err.str()};
}

queue::QueueEntry Entry(const std::string& path) {
  queue::QueueEntry e;
  e.path = path;
  return e;
}

// A queue file built byte by byte: a header naming `slots` in order, then
// the records, each at its slot's offset. `end`, when not zero, cuts the
// file at that many bytes.
struct QueueFile {
  std::vector<int> slots;
  std::vector<std::pair<int, std::vector<std::uint8_t>>> records;
  size_t end = 0;

  void write(const std::string& path) const {
    queue::QueueHeader h;
    queue::InitQueueHeader(h);
    for (int s : slots) {
      h.orderTable[static_cast<size_t>(h.count)] = queue::EncodeSlot(s);
      ++h.count;
    }
    // The free stack: every slot the order table does not name.
    h.freeCount = 0;
    for (int s = queue::kMaxEntries; s >= 1; --s)
      if (std::find(slots.begin(), slots.end(), s) == slots.end())
        h.freeSlots[static_cast<size_t>(h.freeCount++)] = queue::EncodeSlot(s);
    std::vector<std::uint8_t> bytes = queue::EncodeHeader(h);
    for (const auto& [slot, record] : records) {
      const size_t at = layout::slotOffset(static_cast<size_t>(slot));
      if (bytes.size() < at + record.size()) bytes.resize(at + record.size());
      std::copy(record.begin(), record.end(), bytes.begin() + static_cast<long>(at));
    }
    if (end) bytes.resize(end);
    lumadex::testing::WriteText(path, std::string(bytes.begin(), bytes.end()));
  }
};

struct Damage {
  const char* name;
  int slot;  // of the damaged entry, at position 2
  std::function<void(QueueFile&)> apply;
};

class DamagedQueue : public ::testing::TestWithParam<Damage> {};

// Position 1 is sound; position 2 is damaged as the row says; position 3
// is sound again.
TEST_P(DamagedQueue, ListsWhatItCanMarksTheRestAndTheCheckFails) {
  TempDir dir;
  const std::string q = dir.file("d.qu2");
  QueueFile f;
  f.slots = {1, GetParam().slot, 3};
  f.records = {{1, queue::EncodeEntry(Entry("/p/one.jpg"))}, {3, queue::EncodeEntry(Entry("/p/three.jpg"))}};
  GetParam().apply(f);
  f.write(q);
  const std::string slot = std::to_string(GetParam().slot);

  ToolRun list = RunTool({"list", q});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, "1\t1\t/p/one.jpg\t-\t4\n2\t" + slot + "\t\t-\tunreadable\n3\t3\t/p/three.jpg\t-\t4\n");
  EXPECT_NE(list.err.find("1 entry of " + q + " could not be read"), std::string::npos) << list.err;

  ToolRun json = RunTool({"--json", "list", q});
  EXPECT_EQ(json.status, 1);
  EXPECT_NE(json.out.find("{\"position\":2,\"slot\":" + slot + ",\"path\":null,\"unreadable\":true}"),
            std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("\"path\":\"/p/three.jpg\""), std::string::npos);

  ToolRun check = RunTool({"check", q});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("position 2 (slot " + slot + "): the entry cannot be read"), std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("damaged: Count 3"), std::string::npos);
}

std::vector<std::uint8_t> WithTag(std::vector<std::uint8_t> record, std::uint16_t tag) {
  record[layout::entry::FileTimeTag.offset] = static_cast<std::uint8_t>(tag & 0xff);
  record[layout::entry::FileTimeTag.offset + 1] = static_cast<std::uint8_t>(tag >> 8);
  return record;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedQueue,
    ::testing::Values(
        // The file ends with slot 3; slot 9 is not in it at all.
        Damage{"RecordPastTheEndOfTheFile", 9, [](QueueFile&) {}},
        Damage{"DateTagNoWriterMakes", 2,
               [](QueueFile& f) { f.records.push_back({2, WithTag(queue::EncodeEntry(Entry("/p/two.jpg")), 0x7777)}); }},
        Damage{"SlotOutsideTheTable", 7000, [](QueueFile&) {}},
        Damage{"RecordCutShort", 4,
               [](QueueFile& f) {
                 f.records.push_back({4, queue::EncodeEntry(Entry("/p/four.jpg"))});
                 f.end = layout::slotOffset(4) + 300;  // a few fields into the record
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueueListText, ControlCharactersInNamesAreEscapedOnlyInTheTextOutput) {
  TempDir dir;
  const std::string q = dir.file("c.qu2");
  const std::string name = "/p/a\tb\nc\rd\x01" "e\x1f" "f\x7fg\\h \xc3\xa9.jpg";
  QueueFile f;
  f.slots = {1, 2};
  f.records = {{1, queue::EncodeEntry(Entry(name))}, {2, queue::EncodeEntry(Entry("/p/plain.jpg"))}};
  f.write(q);

  ToolRun list = RunTool({"list", q});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "1\t1\t/p/a\\tb\\nc\\rd\\x01e\\x1ff\\x7fg\\\\h \xc3\xa9.jpg\t-\t4\n2\t2\t/p/plain.jpg\t-\t4\n");
  ToolRun json = RunTool({"--json", "list", q});
  EXPECT_NE(json.out.find("\"path\":\"/p/a\\tb\\nc\\rd\\u0001e\\u001ff\\u007fg\\\\h \xc3\xa9.jpg\""), std::string::npos)
      << json.out;
  EXPECT_EQ(RunTool({"check", q}).status, 0);
}

}  // namespace
}  // namespace lumadex::tool
