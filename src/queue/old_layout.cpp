// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/old_layout.h"

#include <algorithm>

#include "common/bytes.h"

namespace lumadex::queue {

namespace O = layout::old;

// Fields are read in the order the old layout stores them, skipping blocks the conversion does not
// use; ok() is checked once after every read, so a buffer cut short anywhere yields nothing rather
// than a half-filled header.
std::optional<OldQueueHeader> DecodeOldHeader(std::span<const std::uint8_t> bytes) {
  ByteReader r(bytes);
  OldQueueHeader h;
  h.signature = r.text(O::Signature.size);
  h.position = r.i16le();
  h.folder1 = r.text(O::Folder1.size);
  h.folder2 = r.text(O::Folder2.size);
  h.order = r.i16le();
  r.skip(O::FiveIntegers.size);
  h.gammaFlag = r.i16le();
  h.preserved = r.i16le();
  r.skip(O::Text4.size);
  h.count = r.i16le();
  r.skip(O::Unused.size);
  auto orderText = r.bytes(O::OrderText.size);
  r.skip(O::Text2000.size + O::Text833.size);
  if (!r.ok()) return std::nullopt;
  // The count is clamped to 0..kMaxCount, so a negative count gives no indices (count -3 gives n =
  // 0) and an oversized one cannot index past OrderText.
  const int n = std::clamp<int>(h.count, 0, static_cast<int>(O::kMaxCount));
  for (int p = 1; p <= n; ++p)
    h.recordIndex.push_back(orderText[static_cast<size_t>(2 * p - 2)] * 256 + orderText[static_cast<size_t>(2 * p - 1)]);
  return h;
}

std::optional<OldQueueEntry> DecodeOldEntry(std::span<const std::uint8_t> bytes) {
  ByteReader r(bytes);
  OldQueueEntry e;
  std::string shortPath = r.text(O::EntryPath.size);
  // An unknown time tag ends decoding at once; later fields are never read.
  if (!ReadFileTime(r, e.fileTime)) return std::nullopt;
  e.tiled = r.i16le();
  e.colorDepth = r.i16le();
  e.originX = r.i16le();
  e.originY = r.i16le();
  e.width = r.i16le();
  e.height = r.i16le();
  e.infoValid = r.i16le();
  const Flag16 longPathFlag = r.i16le();
  std::string longPath = r.text(O::EntryLongPath.size);
  r.skip(O::EntryText.size);
  auto thumb = r.bytes(O::EntryThumbnail.size);
  if (!r.ok()) return std::nullopt;
  // The path is chosen only after the whole record is known to be present; the long path wins when
  // its flag is set.
  e.path = isSet(longPathFlag) ? longPath : shortPath;
  std::copy(thumb.begin(), thumb.end(), e.thumbnail.begin());
  return e;
}

}  // namespace lumadex::queue
