// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Reader of the older "QUE" queue layout, used only to convert such a file.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "queue/records.h"

namespace lumadex::queue {

struct OldQueueHeader {
  std::string signature;
  Int16 position = 0;
  std::string folder1;  // becomes RelinkFolder
  std::string folder2;  // becomes ImageFolder
  Int16 order = 0;
  Flag16 gammaFlag = 0;
  Int16 preserved = 0;
  Int16 count = 0;
  // Record index of each position, from OrderText (two bytes per position,
  // high byte first); only the first min(count, 1000) are filled.
  std::vector<int> recordIndex;
};

struct OldQueueEntry {
  std::string path;  // the short or the long path, whichever the flag picks
  FileTime fileTime;
  Flag16 tiled = 0;
  Int16 colorDepth = 0, originX = 0, originY = 0, width = 0, height = 0;
  Flag16 infoValid = 0;
  Thumbnail thumbnail{};
};

// Nothing when fewer than 5118 bytes are given.
std::optional<OldQueueHeader> DecodeOldHeader(std::span<const std::uint8_t> bytes);
// Nothing when the record is cut short or its time tag is unknown.
std::optional<OldQueueEntry> DecodeOldEntry(std::span<const std::uint8_t> bytes);

// Byte offset of the old entry with the given record index.
constexpr size_t oldRecordOffset(int index) { return static_cast<size_t>(index) * layout::old::kRecordSize; }

}  // namespace lumadex::queue
