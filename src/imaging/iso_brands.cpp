// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/iso_brands.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace lumadex::imaging {
namespace {

// The caller must make sure that four bytes can be read at p.
std::uint32_t U32be(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// Each name in brands is compared as four raw bytes, so each must have at least four readable
// chars.
bool IsOneOf(const std::uint8_t* brand, std::span<const char* const> brands) {
  for (const char* b : brands)
    if (std::memcmp(brand, b, 4) == 0) return true;
  return false;
}

// Calls `each(type, payload)` for every box in `data` that fits in it.
template <typename F>
void ForEachBox(std::span<const std::uint8_t> data, F each) {
  // at never passes data.size(), because it grows only by a size already checked against the bytes
  // left, so the subtractions below cannot wrap.
  std::size_t at = 0;
  while (data.size() - at >= 8) {
    std::uint64_t size = U32be(data.data() + at);
    std::size_t header = 8;
    // A size of 1 means that a 64-bit size follows the type, making the header 16 bytes.
    if (size == 1) {
      if (data.size() - at < 16) return;
      size = static_cast<std::uint64_t>(U32be(data.data() + at + 8)) << 32 | U32be(data.data() + at + 12);
      header = 16;
    } else if (size == 0) {
      size = data.size() - at;
    }
    // The walk stops at the first box that is smaller than its own header, such as a size of 4, or
    // that runs past the end; any boxes after it are never seen.
    if (size < header || size > data.size() - at) return;
    each(data.data() + at + 4, data.subspan(at + header, static_cast<std::size_t>(size) - header));
    at += static_cast<std::size_t>(size);
  }
}

bool IsType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

}  // namespace

// Looks inside every top-level meta box, skipping its 4 bytes of version and flags, then walks
// iprp, ipco and ispe. Of all the sizes found it keeps the one with the largest area; on a tie the
// first one stays. It gives nullopt when there is none.
std::optional<IsoSize> LargestIspe(std::span<const std::uint8_t> data) {
  std::optional<IsoSize> best;
  ForEachBox(data, [&](const std::uint8_t* type, std::span<const std::uint8_t> meta) {
    if (!IsType(type, "meta") || meta.size() < 4) return;
    ForEachBox(meta.subspan(4), [&](const std::uint8_t* t1, std::span<const std::uint8_t> iprp) {
      if (!IsType(t1, "iprp")) return;
      ForEachBox(iprp, [&](const std::uint8_t* t2, std::span<const std::uint8_t> ipco) {
        if (!IsType(t2, "ipco")) return;
        ForEachBox(ipco, [&](const std::uint8_t* t3, std::span<const std::uint8_t> ispe) {
          // version and flags(4) width(4) height(4)
          if (!IsType(t3, "ispe") || ispe.size() < 12) return;
          IsoSize s{U32be(ispe.data() + 4), U32be(ispe.data() + 8)};
          // Both sides fit in 32 bits, so their product fits in 64.
          if (!best || static_cast<std::uint64_t>(s.width) * s.height >
                           static_cast<std::uint64_t>(best->width) * best->height)
            best = s;
        });
      });
    });
  });
  return best;
}

namespace {

// Big-endian fields read one after another; reading past the end leaves
// `ok` false and gives zeros.
struct FieldReader {
  std::span<const std::uint8_t> data;
  std::size_t at = 0;
  bool ok = true;
  std::uint64_t read(int bytes) {
    // A read of more than 8 bytes, or past the end, fails; moving at to the end makes every later
    // read fail too. A read of 0 bytes gives 0 and reads nothing.
    if (bytes < 0 || bytes > 8 || data.size() - at < static_cast<std::size_t>(bytes)) {
      ok = false;
      at = data.size();
      return 0;
    }
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | data[at++];
    return v;
  }
};

struct ItemPlace {
  int method = 0;  // 0: in the file, 1: in the 'idat' box
  std::uint64_t offset = 0, length = 0;
};

// The canvas a 'grid' or 'iovl' item's data gives: after version and
// flags, a grid has its rows and columns (a byte each), an overlay a fill
// colour (four 16-bit values) for each image it lays out; then the width
// and height, 16 bits each, or 32 where flag 1 is set.
std::optional<IsoSize> CanvasOf(std::span<const std::uint8_t> item, bool grid, std::uint64_t layers) {
  // For example, the grid bytes 00 00 01 02 0F A0 0B B8 give a narrow layout and the canvas 4000
  // by 3000.
  FieldReader r{item};
  r.read(1);
  const bool wide = (r.read(1) & 1) != 0;
  if (grid) {
    r.read(2);
  } else {
    // Each layer takes 8 bytes, so a layer count above the item's size cannot fit; refusing it
    // here keeps a huge count from iref from running a long loop.
    if (layers > item.size()) return std::nullopt;
    for (std::uint64_t i = 0; i < layers && r.ok; ++i) r.read(8);
  }
  IsoSize s{static_cast<std::uint32_t>(r.read(wide ? 4 : 2)), static_cast<std::uint32_t>(r.read(wide ? 4 : 2))};
  if (!r.ok) return std::nullopt;
  return s;
}

}  // namespace

// For each top-level meta box, it collects in fresh maps the grid and overlay items from iinf, the
// dimg counts from iref, the idat payload and the first extent of each item from iloc. It reads
// the canvases only after all children have been walked, so the order of those boxes does not
// matter. Of all canvases it keeps the largest area.
std::optional<IsoSize> LargestDerivedCanvas(std::span<const std::uint8_t> data) {
  std::optional<IsoSize> best;
  ForEachBox(data, [&](const std::uint8_t* type, std::span<const std::uint8_t> meta) {
    if (!IsType(type, "meta") || meta.size() < 4) return;
    std::map<std::uint32_t, bool> derived;  // item: true for a grid, false for an overlay
    std::map<std::uint32_t, std::uint64_t> layers;  // overlay: the images it lays out
    std::map<std::uint32_t, ItemPlace> places;
    std::span<const std::uint8_t> idat;
    ForEachBox(meta.subspan(4), [&](const std::uint8_t* t, std::span<const std::uint8_t> box) {
      FieldReader r{box};
      // Every child is read as a full box with a version and 3 flag bytes. Boxes that have
      // neither, such as idat, simply ignore this read.
      const std::uint64_t version = r.read(1);
      r.read(3);
      if (IsType(t, "iinf")) {
        // The entry count, 16 bits in version 0 and 32 otherwise, is skipped; the infe boxes
        // follow it.
        r.read(version == 0 ? 2 : 4);
        if (!r.ok) return;
        ForEachBox(box.subspan(r.at), [&](const std::uint8_t* ti, std::span<const std::uint8_t> infe) {
          FieldReader e{infe};
          const std::uint64_t v = e.read(1);
          e.read(3);
          // An infe before version 2 has no item type, so it is skipped.
          if (!IsType(ti, "infe") || v < 2) return;
          // The item ID is 16 bits in version 2 and 32 bits later; the 2 bytes after it are
          // skipped, and the 4-byte item type follows.
          const auto id = static_cast<std::uint32_t>(e.read(v == 2 ? 2 : 4));
          e.read(2);
          if (e.ok && e.at + 4 <= infe.size()) {
            if (IsType(infe.data() + e.at, "grid")) derived[id] = true;
            if (IsType(infe.data() + e.at, "iovl")) derived[id] = false;
          }
        });
      } else if (IsType(t, "iref")) {
        ForEachBox(box.subspan(std::min<std::size_t>(r.at, box.size())),
                   [&](const std::uint8_t* tr, std::span<const std::uint8_t> ref) {
                     FieldReader f{ref};
                     const auto from = static_cast<std::uint32_t>(f.read(version == 0 ? 2 : 4));
                     const std::uint64_t count = f.read(2);
                     // The dimg counts add up per item, so two references from the same item with
                     // counts 2 and 3 give 5 layers.
                     if (f.ok && IsType(tr, "dimg")) layers[from] += count;
                   });
      } else if (IsType(t, "idat")) {
        idat = box;
      } else if (IsType(t, "iloc")) {
        // The high and low nibbles of the first byte give the offset and length sizes, so 0x44
        // means 4 bytes each. The second byte's high nibble gives the base offset size.
        const std::uint64_t sizes = r.read(1), more = r.read(1);
        const int offsetSize = static_cast<int>(sizes >> 4), lengthSize = static_cast<int>(sizes & 15);
        const int baseSize = static_cast<int>(more >> 4);
        // In version 0 this nibble is not used; a size of 0 makes the index read nothing.
        const int indexSize = version == 1 || version == 2 ? static_cast<int>(more & 15) : 0;
        const std::uint64_t count = r.read(version < 2 ? 2 : 4);
        for (std::uint64_t i = 0; i < count && r.ok; ++i) {
          const auto id = static_cast<std::uint32_t>(r.read(version < 2 ? 2 : 4));
          ItemPlace place;
          // The construction method is the low 4 bits of a 16-bit field in versions 1 and 2; in
          // version 0 it stays 0, meaning in the file.
          if (version == 1 || version == 2) place.method = static_cast<int>(r.read(2) & 15);
          r.read(2);
          const std::uint64_t base = r.read(baseSize);
          const std::uint64_t extents = r.read(2);
          for (std::uint64_t x = 0; x < extents && r.ok; ++x) {
            r.read(indexSize);
            const std::uint64_t offset = r.read(offsetSize), length = r.read(lengthSize);
            // Only the first extent's offset and length are kept; the later extents are read only
            // to move past them.
            if (x == 0) {
              place.offset = base + offset;
              place.length = length;
            }
          }
          // An item with no extents, or whose fields ran short, is not recorded. A later entry
          // with the same ID replaces an earlier one.
          if (r.ok && extents > 0) places[id] = place;
        }
      }
    });
    for (const auto& [id, grid] : derived) {
      auto at = places.find(id);
      if (at == places.end()) continue;
      const ItemPlace& p = at->second;
      // Any method other than 0 or 1 gets an empty span, so the offset check below skips that
      // item.
      std::span<const std::uint8_t> from = p.method == 1 ? idat : p.method == 0 ? data : std::span<const std::uint8_t>{};
      if (p.offset >= from.size()) continue;
      // A length of 0 means up to the end of the source. Because offset is below the source's
      // size, this subtraction cannot wrap.
      const std::uint64_t length = p.length == 0 ? from.size() - p.offset : p.length;
      std::span<const std::uint8_t> item = from.subspan(static_cast<std::size_t>(p.offset),
                                                        static_cast<std::size_t>(std::min<std::uint64_t>(length, from.size() - p.offset)));
      auto layerCount = layers.find(id);
      if (auto s = CanvasOf(item, grid, layerCount == layers.end() ? 0 : layerCount->second)) {
        if (!best || static_cast<std::uint64_t>(s->width) * s->height >
                         static_cast<std::uint64_t>(best->width) * best->height)
          best = s;
      }
    }
  });
  return best;
}

// The first box must be ftyp. The major brand lies at 8, the minor version at 12 is skipped, and
// compatible brands start at 16 and run up to the box size, cut to the data. For example, a size
// of 24 checks the brands at 16 and 20.
bool HasIsoBrand(std::span<const std::uint8_t> data, std::span<const char* const> brands) {
  // size(4) 'ftyp'(4) major brand(4) minor version(4) compatible brands(4 each)
  if (data.size() < 16 || std::memcmp(data.data() + 4, "ftyp", 4) != 0) return false;
  std::size_t size = U32be(data.data());
  if (size < 16) return false;
  size = std::min(size, data.size());
  if (IsOneOf(data.data() + 8, brands)) return true;
  for (std::size_t at = 16; at + 4 <= size; at += 4)
    if (IsOneOf(data.data() + at, brands)) return true;
  return false;
}

// Returns true only when a box header or a box size reaches past the data, which looks like a cut
// file. A size of 0, which runs to the end, and boxes that fill the data exactly give false.
bool IsoBoxesRunPastEnd(std::span<const std::uint8_t> data) {
  std::uint64_t at = 0;
  while (at < data.size()) {
    // size(4) type(4) [64-bit size(8)]
    if (data.size() - at < 8) return true;
    std::uint64_t size = U32be(data.data() + at);
    if (size == 0) return false;
    if (size == 1) {
      if (data.size() - at < 16) return true;
      size = static_cast<std::uint64_t>(U32be(data.data() + at + 8)) << 32 | U32be(data.data() + at + 12);
    }
    if (size < 8) return false;  // damaged rather than cut
    if (size > data.size() - at) return true;
    at += size;
  }
  return false;
}

}  // namespace lumadex::imaging
