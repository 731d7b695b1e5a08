// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Byte layout of queue files. The file is shared with the companion
// wallpaper manager, so every offset here is an external interface. Each
// field's offset is the previous field's offset plus its size; the
// static_asserts pin the totals and the offsets other programs rely on.
#pragma once

#include <cstddef>

namespace lumadex::queue::layout {

inline constexpr size_t kSlotCount = 6000;
inline constexpr size_t kHeaderSize = 25600;
inline constexpr size_t kEntryRecordSize = 5120;
inline constexpr size_t kPathWidth = 260;
inline constexpr size_t kFolderWidth = 128;
inline constexpr size_t kThumbnailSize = 4000;

struct Field {
  size_t offset;
  size_t size;
  constexpr size_t end() const { return offset + size; }
};
constexpr Field after(Field prev, size_t size) { return {prev.end(), size}; }

// Header record (record 1 with a record length of 25600).
namespace header {
inline constexpr Field Signature{0, 3};
inline constexpr Field Position = after(Signature, 2);
inline constexpr Field RelinkFolder = after(Position, kFolderWidth);
inline constexpr Field ImageFolder = after(RelinkFolder, kFolderWidth);
inline constexpr Field Order = after(ImageFolder, 2);
inline constexpr Field GammaCorrect = after(Order, 2);
inline constexpr Field Preserved1 = after(GammaCorrect, 2);
inline constexpr Field Count = after(Preserved1, 2);
inline constexpr Field FreeCount = after(Count, 2);
inline constexpr Field Preserved2 = after(FreeCount, 2);
inline constexpr Field DefaultSoundOff = after(Preserved2, 2);
inline constexpr Field StartWithFirst = after(DefaultSoundOff, 2);
inline constexpr Field DefaultTiled = after(StartWithFirst, 2);
inline constexpr Field LargeMethod = after(DefaultTiled, 2);
inline constexpr Field LargeHeight = after(LargeMethod, 2);
inline constexpr Field LargeWidth = after(LargeHeight, 2);
inline constexpr Field LargeTarget = after(LargeWidth, 2);
inline constexpr Field SmallMethod = after(LargeTarget, 2);
inline constexpr Field SmallHeight = after(SmallMethod, 2);
inline constexpr Field SmallWidth = after(SmallHeight, 2);
inline constexpr Field SmallTarget = after(SmallWidth, 2);
inline constexpr Field ThresholdWidth = after(SmallTarget, 2);
inline constexpr Field ThresholdHeight = after(ThresholdWidth, 2);
inline constexpr Field HeaderReserve = after(ThresholdHeight, 1301);
inline constexpr Field OrderTable = after(HeaderReserve, 2 * kSlotCount);
inline constexpr Field FreeSlots = after(OrderTable, 2 * kSlotCount);

static_assert(Order.offset == 261);
static_assert(Count.offset == 267 && FreeCount.offset == 269);
static_assert(ThresholdHeight.offset == 297);
static_assert(OrderTable.offset == 1600);
static_assert(FreeSlots.offset == 13600);
static_assert(FreeSlots.end() == kHeaderSize, "header fields must fill 25600 bytes");
}  // namespace header

// Entry record. The FileTime value is 0, 2 or 8 bytes wide, so every field
// after it is given relative to v, the offset just past the value.
namespace entry {
inline constexpr Field Path{0, kPathWidth};
inline constexpr Field FileTimeTag = after(Path, 2);
inline constexpr size_t kValueOffset = FileTimeTag.end();

// Offsets relative to v.
inline constexpr Field Tiled{0, 2};
inline constexpr Field ColorDepth = after(Tiled, 2);
inline constexpr Field OriginX = after(ColorDepth, 2);
inline constexpr Field OriginY = after(OriginX, 2);
inline constexpr Field Width = after(OriginY, 2);
inline constexpr Field Height = after(Width, 2);
inline constexpr Field InfoValid = after(Height, 2);
inline constexpr Field ResizeMethod = after(InfoValid, 2);
inline constexpr Field ResizeTarget = after(ResizeMethod, 2);
inline constexpr Field FixedWidth = after(ResizeTarget, 2);
inline constexpr Field FixedHeight = after(FixedWidth, 2);
inline constexpr Field SoundChoice = after(FixedHeight, 2);
inline constexpr Field SoundFile = after(SoundChoice, kPathWidth);
inline constexpr Field EntryReserve = after(SoundFile, 566);
inline constexpr Field Thumbnail = after(EntryReserve, kThumbnailSize);
inline constexpr size_t kTailSize = Thumbnail.end();

static_assert(kValueOffset == 262);
static_assert(SoundFile.offset == 24 && EntryReserve.offset == 284 && Thumbnail.offset == 850);
static_assert(kValueOffset + 2 + kTailSize == 5114, "an entry with an integer FileTime is 5114 bytes");
static_assert(kValueOffset + 8 + kTailSize == kEntryRecordSize,
              "an entry with a date FileTime fills its 5120-byte slot");
}  // namespace entry

// Old "QUE" layout, read only when converting (record length 5120).
namespace old {
inline constexpr size_t kRecordSize = 5120;
inline constexpr size_t kMaxCount = 1000;
inline constexpr Field Signature{0, 3};
inline constexpr Field Position = after(Signature, 2);
inline constexpr Field Folder1 = after(Position, kFolderWidth);
inline constexpr Field Folder2 = after(Folder1, kFolderWidth);
inline constexpr Field Order = after(Folder2, 2);
inline constexpr Field FiveIntegers = after(Order, 10);
inline constexpr Field GammaFlag = after(FiveIntegers, 2);
inline constexpr Field Preserved = after(GammaFlag, 2);
inline constexpr Field Text4 = after(Preserved, 4);
inline constexpr Field Count = after(Text4, 2);
inline constexpr Field Unused = after(Count, 2);
inline constexpr Field OrderText = after(Unused, 2 * kMaxCount);
inline constexpr Field Text2000 = after(OrderText, 2000);
inline constexpr Field Text833 = after(Text2000, 833);
static_assert(Count.offset == 281 && OrderText.offset == 285);
static_assert(Text833.end() == 5118, "the old header uses 5118 bytes of its record");

inline constexpr Field EntryPath{0, kFolderWidth};
inline constexpr Field EntryTimeTag = after(EntryPath, 2);
inline constexpr size_t kEntryValueOffset = EntryTimeTag.end();
// Relative to w, the offset just past the time value.
inline constexpr size_t kEightIntegers = 16;
inline constexpr Field EntryLongPath{kEightIntegers, kPathWidth};
inline constexpr Field EntryText = after(EntryLongPath, 706);
inline constexpr Field EntryThumbnail = after(EntryText, kThumbnailSize);
static_assert(kEntryValueOffset == 130);
static_assert(EntryThumbnail.offset == 982);
static_assert(kEntryValueOffset + 8 + EntryThumbnail.end() <= kRecordSize);
}  // namespace old

// Slot s begins here (slots count from 1).
constexpr size_t slotOffset(size_t slot) { return kHeaderSize + (slot - 1) * kEntryRecordSize; }
static_assert(slotOffset(1) == 25600 && slotOffset(2) == 30720);

}  // namespace lumadex::queue::layout
