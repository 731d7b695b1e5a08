// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The two records of a queue file, their byte codec and the slot model.
// Entries live in numbered slots; the header's order table names the slot
// of each queue position and a stack of free slots gives the next one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/numeric.h"
#include "queue/layout.h"

namespace lumadex::queue {

inline constexpr int kMaxEntries = static_cast<int>(layout::kSlotCount);

// The tagged time value of an entry: tag 2 holds the integer 0 ("no cached
// facts"), tag 7 an OLE Automation date (days since 30 December 1899, time of
// day as the fraction). Tag 0 is an all-zero slot that was never written and
// carries no value bytes.
struct FileTime {
  static constexpr Int16 kEmpty = 0;
  static constexpr Int16 kInteger = 2;
  static constexpr Int16 kDate = 7;
  Int16 tag = kInteger;
  Int16 integer = 0;
  double date = 0.0;

  static FileTime none() { return {}; }
  static FileTime fromDate(double d) { return {kDate, 0, d}; }
  bool isDate() const { return tag == kDate; }
  // Bytes the value takes after the tag; nothing for a tag no writer makes.
  static std::optional<size_t> valueWidth(Int16 tag);
  bool operator==(const FileTime&) const = default;
};

// OLE Automation date of a moment given as seconds since the Unix epoch (UTC).
double oleDateFromUnix(double unixSeconds);

using SlotTokens = std::array<Int16, layout::kSlotCount>;
using Thumbnail = std::array<std::uint8_t, layout::kThumbnailSize>;

struct QueueHeader {
  std::string signature = "QU2";
  Int16 position = 0;          // last position shown, 0 = none yet
  std::string relinkFolder;    // as stored (readers trim)
  std::string imageFolder;     // as stored, with a trailing separator
  Int16 order = 0;             // 1 sequential, anything else random
  Flag16 gammaCorrect = 0;
  Int16 preserved1 = 0;        // carried unchanged
  Int16 count = 0;
  Int16 freeCount = 0;
  Int16 preserved2 = 0;        // carried unchanged
  Int16 defaultSoundOff = 0;   // 1 off, 0 on
  Flag16 startWithFirst = 0;
  Flag16 defaultTiled = 0;
  Int16 largeMethod = 0, largeHeight = 0, largeWidth = 0, largeTarget = 0;
  Int16 smallMethod = 0, smallHeight = 0, smallWidth = 0, smallTarget = 0;
  Int16 thresholdWidth = 0, thresholdHeight = 0;
  std::string headerReserve;   // never read; carried so a rewrite keeps the bytes
  SlotTokens orderTable{};     // element p-1 is the token of position p
  SlotTokens freeSlots{};      // element i-1 is stack element i; top at freeCount

  bool operator==(const QueueHeader&) const = default;
};

struct QueueEntry {
  std::string path;            // as stored (readers trim)
  FileTime fileTime;
  Flag16 tiled = 0;
  Int16 colorDepth = 0;
  Int16 originX = 0, originY = 0;
  Int16 width = 0, height = 0;
  Flag16 infoValid = 0;
  Int16 resizeMethod = 3;      // 0 proportional, 1 stretch, 2 none, 3 queue defaults
  Int16 resizeTarget = 0;
  Int16 fixedWidth = 0, fixedHeight = 0;
  Int16 soundChoice = 0;       // 0 default sound, 1 none, 2 soundFile
  std::string soundFile;
  std::string entryReserve;
  Thumbnail thumbnail{};

  bool operator==(const QueueEntry&) const = default;
  // Bytes the record takes in its slot: 5114 with an integer time, 5120 with a date.
  size_t encodedSize() const;
};

// Slot token: the slot number with its two bytes exchanged, as a signed 16-bit value.
Int16 EncodeSlot(int slot);
int DecodeSlot(Int16 token);
// Slot of queue position p (1-based) from the in-memory header; 0 when p is
// outside 1..6000.
int SlotOf(const QueueHeader& header, int position);

// Cuts text to at most `width` bytes without splitting a UTF-8 sequence.
std::string cutToField(const std::string& text, size_t width);

std::vector<std::uint8_t> EncodeHeader(const QueueHeader& header);
// Nothing when fewer than 25600 bytes are given.
std::optional<QueueHeader> DecodeHeader(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> EncodeEntry(const QueueEntry& entry);
// Nothing when the bytes end before the record does or the time tag is unknown.
std::optional<QueueEntry> DecodeEntry(std::span<const std::uint8_t> bytes);

// Reads a tagged FileTime (the tag, then the value in the width the tag
// implies); false for a tag no writer makes or data that ends early.
bool ReadFileTime(ByteReader& r, FileTime& out);

// A new empty queue: signature, counts, empty order table, the full free
// stack with slot 1 on top, blank reserve. The settings fields keep what
// `header` already holds, so a new queue inherits the previous one's settings.
void InitQueueHeader(QueueHeader& header);

// Takes the slot on top of the free stack for position p (in memory only).
// Returns the slot, or 0 when the stack is empty or its top names no slot.
int TakeFreeSlot(QueueHeader& header, int position);
// Puts the slot of position p back on top of the free stack (a failed write).
void ReturnSlot(QueueHeader& header, int position);
// Removes position p: Count drops by 1, its token goes on the free stack,
// later positions move up and Position follows. False when p is not 1..Count.
bool ReleasePosition(QueueHeader& header, int position);
// Exchanges the slots of two positions. False when either is not 1..Count.
bool ExchangePositions(QueueHeader& header, int a, int b);
// Moves the image at `from` to `to`, shifting the ones between.
bool MovePosition(QueueHeader& header, int from, int to);

}  // namespace lumadex::queue
