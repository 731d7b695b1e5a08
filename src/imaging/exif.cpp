// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/exif.h"

#include "common/bytes.h"

namespace lumadex::imaging {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

// Reads 16- and 32-bit fields in the byte order the TIFF header names.
class OrderedReader {
 public:
  OrderedReader(std::span<const std::uint8_t> data, bool bigEndian)
      : r_(data), big_(bigEndian) {}
  void seek(std::size_t p) { r_.seek(p); }
  bool ok() const { return r_.ok(); }
  std::uint16_t u16() { return big_ ? r_.u16be() : r_.u16le(); }
  std::uint32_t u32() {
    if (!big_) return r_.u32le();
    std::uint32_t hi = r_.u16be();
    return (hi << 16) | r_.u16be();
  }

 private:
  ByteReader r_;
  bool big_;
};

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> app1) {
  static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  if (app1.size() < sizeof kExif + 8) return 1;
  for (std::size_t i = 0; i < sizeof kExif; ++i)
    if (app1[i] != kExif[i]) return 1;
  // Offsets inside EXIF count from the TIFF header that follows.
  auto tiff = app1.subspan(sizeof kExif);
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I') big = false;
  else if (tiff[0] == 'M' && tiff[1] == 'M') big = true;
  else return 1;
  OrderedReader r(tiff, big);
  r.seek(2);
  if (r.u16() != 42) return 1;
  r.seek(r.u32());
  std::uint16_t entries = r.u16();
  if (!r.ok()) return 1;
  for (std::uint16_t i = 0; i < entries; ++i) {
    std::uint16_t tag = r.u16();
    std::uint16_t type = r.u16();
    std::uint32_t count = r.u32();
    std::uint16_t value = r.u16();
    r.u16();  // the rest of the value field
    if (!r.ok()) return 1;
    if (tag != kOrientationTag) continue;
    if (type != kTypeShort || count != 1 || value < 1 || value > 8) return 1;
    return value;
  }
  return 1;
}

}  // namespace lumadex::imaging
