// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/records.h"

#include <algorithm>
#include <cassert>

#include "common/bytes.h"

namespace lumadex::queue {

namespace L = layout;
namespace H = layout::header;
namespace E = layout::entry;

// The widths are the value bytes that follow the two-byte tag: none for a slot never written, an
// Int16 for the integer and a double for the date. Any other tag is unknown to both EncodeEntry
// and ReadFileTime.
std::optional<size_t> FileTime::valueWidth(Int16 tag) {
  switch (tag) {
    case kEmpty: return 0;
    case kInteger: return 2;
    case kDate: return 8;
    default: return std::nullopt;
  }
}

// Example: unixSeconds 43200, noon on 1 January 1970, gives 25569.5, with the half being the time
// of day.
double oleDateFromUnix(double unixSeconds) {
  // 1 January 1970 is day 25569 of the OLE calendar.
  return 25569.0 + unixSeconds / 86400.0;
}

size_t QueueEntry::encodedSize() const {
  // An unknown tag counts as 2 value bytes because EncodeEntry writes it as the integer 0, so this
  // size matches what EncodeEntry emits. Tag 0 gives 2 bytes less than the integer form.
  return E::kValueOffset + FileTime::valueWidth(fileTime.tag).value_or(2) + E::kTailSize;
}

Int16 EncodeSlot(int slot) {
  const unsigned s = static_cast<unsigned>(slot) & 0xffffu;
  // Example: slot 300 (0x012C) becomes 0x2C01, which is 11265. Tokens above 0x7FFF turn negative
  // in the Int16 cast, and DecodeSlot undoes the swap through the unsigned view.
  const unsigned token = ((s & 0xffu) << 8) | (s >> 8);
  return static_cast<Int16>(static_cast<std::uint16_t>(token));
}

int DecodeSlot(Int16 token) {
  const unsigned u = static_cast<std::uint16_t>(token);
  return static_cast<int>(((u & 0xffu) << 8) | (u >> 8));
}

int SlotOf(const QueueHeader& header, int position) {
  // Only the range 1..kMaxEntries is checked, not Count, so a position past Count yields whatever
  // token the table holds there, and 0 for a zeroed element.
  if (position < 1 || position > kMaxEntries) return 0;
  return DecodeSlot(header.orderTable[static_cast<size_t>(position - 1)]);
}

std::string cutToField(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  // text[width] is the first byte that would be dropped. When it continues a sequence, the cut
  // moves back onto that sequence's lead byte so the whole character goes: "aé" (61 C3 A9) at
  // width 2 gives "a".
  size_t cut = width;
  // Step back over continuation bytes so the cut falls before a lead byte.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

namespace {

void putText(ByteWriter& w, const std::string& s, L::Field f) {
  w.field(cutToField(s, f.size), f.size);
}

void putTokens(ByteWriter& w, const SlotTokens& t) {
  for (Int16 v : t) w.i16le(v);
}

void getTokens(ByteReader& r, SlotTokens& t) {
  for (Int16& v : t) v = r.i16le();
}

}  // namespace

std::vector<std::uint8_t> EncodeHeader(const QueueHeader& h) {
  // The buffer starts as spaces, so any byte that a field write leaves untouched stays a blank.
  // The write order must match DecodeHeader field for field.
  std::vector<std::uint8_t> out(L::kHeaderSize, ' ');
  ByteWriter w(out);
  w.field(h.signature, H::Signature.size);
  w.i16le(h.position);
  putText(w, h.relinkFolder, H::RelinkFolder);
  putText(w, h.imageFolder, H::ImageFolder);
  w.i16le(h.order);
  w.i16le(h.gammaCorrect);
  w.i16le(h.preserved1);
  w.i16le(h.count);
  w.i16le(h.freeCount);
  w.i16le(h.preserved2);
  w.i16le(h.defaultSoundOff);
  w.i16le(h.startWithFirst);
  w.i16le(h.defaultTiled);
  w.i16le(h.largeMethod);
  w.i16le(h.largeHeight);
  w.i16le(h.largeWidth);
  w.i16le(h.largeTarget);
  w.i16le(h.smallMethod);
  w.i16le(h.smallHeight);
  w.i16le(h.smallWidth);
  w.i16le(h.smallTarget);
  w.i16le(h.thresholdWidth);
  w.i16le(h.thresholdHeight);
  assert(w.pos() == H::HeaderReserve.offset);
  w.field(h.headerReserve, H::HeaderReserve.size);
  putTokens(w, h.orderTable);
  assert(w.pos() == H::FreeSlots.offset);
  putTokens(w, h.freeSlots);
  assert(w.ok() && w.pos() == L::kHeaderSize);
  return out;
}

std::optional<QueueHeader> DecodeHeader(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < L::kHeaderSize) return std::nullopt;
  // Only the first kHeaderSize bytes are used, so a longer buffer decodes the same.
  ByteReader r(bytes.first(L::kHeaderSize));
  QueueHeader h;
  h.signature = r.text(H::Signature.size);
  h.position = r.i16le();
  h.relinkFolder = r.text(H::RelinkFolder.size);
  h.imageFolder = r.text(H::ImageFolder.size);
  h.order = r.i16le();
  h.gammaCorrect = r.i16le();
  h.preserved1 = r.i16le();
  h.count = r.i16le();
  h.freeCount = r.i16le();
  h.preserved2 = r.i16le();
  h.defaultSoundOff = r.i16le();
  h.startWithFirst = r.i16le();
  h.defaultTiled = r.i16le();
  h.largeMethod = r.i16le();
  h.largeHeight = r.i16le();
  h.largeWidth = r.i16le();
  h.largeTarget = r.i16le();
  h.smallMethod = r.i16le();
  h.smallHeight = r.i16le();
  h.smallWidth = r.i16le();
  h.smallTarget = r.i16le();
  h.thresholdWidth = r.i16le();
  h.thresholdHeight = r.i16le();
  h.headerReserve = r.text(H::HeaderReserve.size);
  getTokens(r, h.orderTable);
  getTokens(r, h.freeSlots);
  if (!r.ok()) return std::nullopt;
  return h;
}

std::vector<std::uint8_t> EncodeEntry(const QueueEntry& e) {
  std::vector<std::uint8_t> out(e.encodedSize(), ' ');
  ByteWriter w(out);
  putText(w, e.path, E::Path);
  // A tag that no writer makes is written as the integer 0.
  const bool known = FileTime::valueWidth(e.fileTime.tag).has_value();
  // Tag 0 passes through and writes only the tag, with no value bytes, which matches its width of
  // 0 in valueWidth.
  const Int16 tag = known ? e.fileTime.tag : FileTime::kInteger;
  w.i16le(tag);
  if (tag == FileTime::kInteger) w.i16le(known ? e.fileTime.integer : 0);
  if (tag == FileTime::kDate) w.f64le(e.fileTime.date);
  w.i16le(e.tiled);
  w.i16le(e.colorDepth);
  w.i16le(e.originX);
  w.i16le(e.originY);
  w.i16le(e.width);
  w.i16le(e.height);
  w.i16le(e.infoValid);
  w.i16le(e.resizeMethod);
  w.i16le(e.resizeTarget);
  w.i16le(e.fixedWidth);
  w.i16le(e.fixedHeight);
  w.i16le(e.soundChoice);
  w.field(cutToField(e.soundFile, E::SoundFile.size), E::SoundFile.size);
  w.field(e.entryReserve, E::EntryReserve.size);
  w.bytes(e.thumbnail);
  assert(w.ok() && w.pos() == out.size());
  return out;
}

bool ReadFileTime(ByteReader& r, FileTime& out) {
  out.tag = r.i16le();
  const auto width = FileTime::valueWidth(out.tag);
  // The tag is stored even when it is unknown, so out.tag still holds it after a false return.
  if (!r.ok() || !width) return false;
  if (*width == 2) out.integer = r.i16le();
  if (*width == 8) out.date = r.f64le();
  return r.ok();
}

std::optional<QueueEntry> DecodeEntry(std::span<const std::uint8_t> bytes) {
  // Reads run sequentially, so bytes after the thumbnail are never looked at.
  ByteReader r(bytes);
  QueueEntry e;
  e.path = r.text(E::Path.size);
  // An unknown tag ends decoding because the offset of every later field depends on the value
  // width.
  if (!ReadFileTime(r, e.fileTime)) return std::nullopt;
  e.tiled = r.i16le();
  e.colorDepth = r.i16le();
  e.originX = r.i16le();
  e.originY = r.i16le();
  e.width = r.i16le();
  e.height = r.i16le();
  e.infoValid = r.i16le();
  e.resizeMethod = r.i16le();
  e.resizeTarget = r.i16le();
  e.fixedWidth = r.i16le();
  e.fixedHeight = r.i16le();
  e.soundChoice = r.i16le();
  e.soundFile = r.text(E::SoundFile.size);
  e.entryReserve = r.text(E::EntryReserve.size);
  auto thumb = r.bytes(E::Thumbnail.size);
  if (!r.ok()) return std::nullopt;
  std::copy(thumb.begin(), thumb.end(), e.thumbnail.begin());
  return e;
}

void InitQueueHeader(QueueHeader& h) {
  h.signature = "QU2";
  h.position = 0;
  h.count = 0;
  h.freeCount = static_cast<Int16>(kMaxEntries);
  h.orderTable.fill(0);
  h.headerReserve.assign(H::HeaderReserve.size, ' ');
  // Element i-1 holds slot kMaxEntries+1-i, so index 0 holds the last slot and the top of the
  // stack (index freeCount-1) holds slot 1. Successive TakeFreeSlot calls then hand out 1, 2, 3 in
  // order.
  for (int i = 1; i <= kMaxEntries; ++i) h.freeSlots[static_cast<size_t>(i - 1)] = EncodeSlot(kMaxEntries + 1 - i);
}

int TakeFreeSlot(QueueHeader& h, int position) {
  if (position < 1 || position > kMaxEntries) return 0;
  if (h.freeCount < 1 || h.freeCount > kMaxEntries) return 0;
  // The top token is copied into the order table as it is. Count is not touched, so the caller
  // raises it. On a fresh header the top token is slot 1's, so 1 is returned and freeCount drops
  // by one.
  const Int16 token = h.freeSlots[static_cast<size_t>(h.freeCount - 1)];
  const int slot = DecodeSlot(token);
  if (slot < 1 || slot > kMaxEntries) return 0;
  h.orderTable[static_cast<size_t>(position - 1)] = token;
  h.freeCount = static_cast<Int16>(h.freeCount - 1);
  return slot;
}

void ReturnSlot(QueueHeader& h, int position) {
  if (position < 1 || position > kMaxEntries) return;
  if (h.freeCount < 0 || h.freeCount >= kMaxEntries) return;
  // Pushes the position's token back without clearing its order-table element or changing Count,
  // which undoes TakeFreeSlot. A full stack makes the call do nothing.
  h.freeSlots[static_cast<size_t>(h.freeCount)] = h.orderTable[static_cast<size_t>(position - 1)];
  h.freeCount = static_cast<Int16>(h.freeCount + 1);
}

bool ReleasePosition(QueueHeader& h, int p) {
  if (p < 1 || p > h.count || h.count > kMaxEntries) return false;
  if (h.freeCount < 0 || h.freeCount >= kMaxEntries) return false;
  // Count drops first, so the loop copies positions p+1 through the old Count one place up. The
  // element at the old last position keeps its token.
  h.count = static_cast<Int16>(h.count - 1);
  h.freeCount = static_cast<Int16>(h.freeCount + 1);
  h.freeSlots[static_cast<size_t>(h.freeCount - 1)] = h.orderTable[static_cast<size_t>(p - 1)];
  for (int i = p; i <= h.count; ++i)
    h.orderTable[static_cast<size_t>(i - 1)] = h.orderTable[static_cast<size_t>(i)];
  // Position follows its image. With Position 3, releasing 2 gives 2 (the same image), releasing 3
  // gives 2 (the image before it), and releasing 4 leaves 3.
  if (h.position >= p) h.position = static_cast<Int16>(std::max(0, h.position - 1));
  return true;
}

bool ExchangePositions(QueueHeader& h, int a, int b) {
  if (a < 1 || b < 1 || a > h.count || b > h.count || h.count > kMaxEntries) return false;
  std::swap(h.orderTable[static_cast<size_t>(a - 1)], h.orderTable[static_cast<size_t>(b - 1)]);
  return true;
}

bool MovePosition(QueueHeader& h, int from, int to) {
  if (from < 1 || to < 1 || from > h.count || to > h.count || h.count > kMaxEntries) return false;
  auto first = h.orderTable.begin();
  // A left rotation by one over from..to: moving from 2 to 4 turns A,B,C,D into A,C,D,B. Position
  // is not adjusted.
  if (from < to) std::rotate(first + (from - 1), first + from, first + to);
  else if (from > to) std::rotate(first + (to - 1), first + (from - 1), first + from);
  return true;
}

}  // namespace lumadex::queue
