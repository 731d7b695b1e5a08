// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The canvas a derived HEIF picture (a grid of tiles, an overlay) claims in
// its own data, read before any library allocates it. The files are built
// here, box by box.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "imaging/iso_brands.h"

namespace lumadex::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& b, std::uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes Box(const char* type, const Bytes& payload) {
  Bytes b;
  Put(b, payload.size() + 8, 4);
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

Bytes FullBox(const char* type, int version, Bytes payload) {
  Bytes p{static_cast<std::uint8_t>(version), 0, 0, 0};
  p.insert(p.end(), payload.begin(), payload.end());
  return Box(type, p);
}

struct Derived {
  const char* type;  // "grid" or "iovl"
  Bytes data;        // the item's data
  int layers;        // images an overlay lays out (its 'dimg' references)
  bool inIdat;       // the data in the 'idat' box, else after the 'meta' box
};

// ftyp, then meta with item 1 (the derived picture) and its data.
Bytes File(const Derived& d) {
  Bytes infe;
  Put(infe, 1, 2);  // item
  Put(infe, 0, 2);  // protection
  infe.insert(infe.end(), d.type, d.type + 4);
  Bytes iinf;
  Put(iinf, 1, 2);
  const Bytes entry = FullBox("infe", 2, infe);
  iinf.insert(iinf.end(), entry.begin(), entry.end());

  Bytes iref;
  if (d.layers > 0) {
    Bytes dimg;
    Put(dimg, 1, 2);
    Put(dimg, static_cast<std::uint64_t>(d.layers), 2);
    for (int i = 0; i < d.layers; ++i) Put(dimg, static_cast<std::uint64_t>(2 + i), 2);
    iref = FullBox("iref", 0, Box("dimg", dimg));
  }
  const Bytes ftyp = Box("ftyp", Bytes{'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1'});
  auto meta = [&](std::uint64_t fileOffset) {
    Bytes iloc{0x44, 0x40};  // 4-byte offsets and lengths, 4-byte base
    Put(iloc, 1, 2);
    Put(iloc, 1, 2);                   // item 1
    Put(iloc, d.inIdat ? 1 : 0, 2);    // construction method
    Put(iloc, 0, 2);                   // data reference
    Put(iloc, d.inIdat ? 0 : fileOffset, 4);
    Put(iloc, 1, 2);                   // one extent
    Put(iloc, 0, 4);
    Put(iloc, d.data.size(), 4);
    Bytes body;
    for (const Bytes& b : {FullBox("iinf", 0, iinf), FullBox("iloc", 1, iloc), iref,
                           d.inIdat ? Box("idat", d.data) : Bytes{}})
      body.insert(body.end(), b.begin(), b.end());
    return FullBox("meta", 0, body);
  };
  const std::size_t metaSize = meta(0).size();
  Bytes file = ftyp;
  const Bytes m = meta(ftyp.size() + metaSize + 8);
  file.insert(file.end(), m.begin(), m.end());
  if (!d.inIdat) {
    const Bytes mdat = Box("mdat", d.data);
    file.insert(file.end(), mdat.begin(), mdat.end());
  }
  return file;
}

Bytes Grid(bool wide, std::uint32_t w, std::uint32_t h) {
  Bytes g{0, static_cast<std::uint8_t>(wide ? 1 : 0), 2, 3};  // 3 rows, 4 columns
  Put(g, w, wide ? 4 : 2);
  Put(g, h, wide ? 4 : 2);
  return g;
}

Bytes Overlay(int layers, std::uint32_t w, std::uint32_t h) {
  Bytes o{0, 0};
  for (int i = 0; i < layers; ++i) Put(o, 0xFFFF, 8);  // a fill colour for each
  Put(o, w, 2);
  Put(o, h, 2);
  for (int i = 0; i < layers; ++i) Put(o, 0, 4);  // where each goes
  return o;
}

TEST(IsoBoxes, TheCanvasOfAGridOrAnOverlayIsReadFromItsData) {
  struct Case {
    std::string name;
    Derived item;
    std::optional<IsoSize> canvas;
  };
  const Case cases[] = {
      {"grid, 16-bit sides, in idat", {"grid", Grid(false, 4032, 3024), 0, true}, IsoSize{4032, 3024}},
      {"grid, 32-bit sides, in mdat", {"grid", Grid(true, 70000, 9), 0, false}, IsoSize{70000, 9}},
      {"overlay of two", {"iovl", Overlay(2, 1000, 800), 2, true}, IsoSize{1000, 800}},
      {"grid data cut short", {"grid", Bytes{0, 0, 1, 1, 0x10}, 0, true}, std::nullopt},
      {"a plain picture", {"hvc1", Grid(false, 4032, 3024), 0, true}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = LargestDerivedCanvas(File(c.item));
    ASSERT_EQ(got.has_value(), c.canvas.has_value());
    if (got) {
      EXPECT_EQ(got->width, c.canvas->width);
      EXPECT_EQ(got->height, c.canvas->height);
    }
  }
  // Every shorter piece of a file is read without harm.
  const Bytes whole = File({"iovl", Overlay(2, 1000, 800), 2, false});
  for (std::size_t n = 0; n < whole.size(); ++n) LargestDerivedCanvas(std::span(whole.data(), n));
}

}  // namespace
}  // namespace lumadex::imaging
