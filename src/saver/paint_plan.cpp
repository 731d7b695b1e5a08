// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/paint_plan.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "imaging/color_reduce.h"
#include "imaging/palettes.h"
#include "saver/image_sound.h"
#include "saver/placement.h"

namespace lumadex::saver {

imaging::Image TiledCanvas(const imaging::Image& tile, Int16 areaWidth, Int16 areaHeight, Int16 originX,
                           Int16 originY) {
  imaging::Image canvas;
  canvas.width = std::max<int>(areaWidth, 0);
  canvas.height = std::max<int>(areaHeight, 0);
  canvas.colorDepth = tile.colorDepth;
  canvas.palette = tile.palette;
  canvas.pixels.assign(canvas.stride() * static_cast<size_t>(canvas.height), 0);
  // Every fourth byte from index 3 is set to 0xFF, so with four bytes per pixel the uncovered
  // canvas is opaque black.
  for (size_t i = 3; i < canvas.pixels.size(); i += 4) canvas.pixels[i] = 0xFF;
  // Example: origin -30, a tile 100 wide and an area 250 wide give three columns, at x -30, 70 and
  // 170.
  TileLayout layout = tileLayout(originX, originY, narrow16(tile.width), narrow16(tile.height), areaWidth, areaHeight);
  const qvo::Rect area{0, 0, canvas.width, canvas.height};
  for (int r = 1; r <= layout.rows; ++r) {
    for (int c = 1; c <= layout.columns; ++c) {
      qvo::Rect t = layout.tile(r, c);
      // Clipping to the canvas trims the first and last tiles; in the example the first is cut to
      // 0..70 and the third to 170..250.
      qvo::Rect cut = qvo::intersect(t, area);
      if (cut.empty()) continue;
      for (int y = cut.y; y < cut.bottom(); ++y) {
        // Source pixels are read at the tile's own coordinates: for the first tile in the example,
        // from 30 pixels in.
        const std::uint8_t* src = tile.row(y - t.y) + static_cast<size_t>(cut.x - t.x) * 4;
        std::memcpy(canvas.row(y) + static_cast<size_t>(cut.x) * 4, src, static_cast<size_t>(cut.w) * 4);
      }
    }
  }
  return canvas;
}

namespace {

// Plans the painting of `prepared`; `owned`, when given, is `prepared` itself
// and may be taken over.
PaintPlan planPaint(const imaging::Image& prepared, imaging::Image* owned, const queue::QueueEntry& entry,
                    const queue::QueueHeader& header, const settings::SettingsValues& s, Int16 areaWidth,
                    Int16 areaHeight, const UnitRandom& random, std::uint32_t seed, Int16 displayDepth) {
  PaintPlan plan;
  plan.effect = chooseEffect(s.effectList, s.effectCount, random);
  const imaging::Image* picture = &prepared;
  imaging::Image shared;
  if (displayDepth == 8 && isSet(s.useCommonPalette)) {
    // Built once on first use and shared by every later call.
    static const imaging::Image common = imaging::BuildCommonPalette();
    // If dithering yields nothing, the undithered picture is painted.
    if (auto dithered = imaging::DitherPal(prepared, common)) {
      shared = std::move(dithered).value();
      picture = &shared;
    }
  }
  Int16 x = entry.originX, y = entry.originY;
  if (isSet(entry.tiled)) {
    // The layout's moved-back origin is kept as the paint origin, and TiledCanvas, given an origin
    // already at or below 0, lays out the same tiles.
    TileLayout layout = tileLayout(x, y, narrow16(picture->width), narrow16(picture->height), areaWidth, areaHeight);
    x = layout.originX;
    y = layout.originY;
    plan.picture = TiledCanvas(*picture, areaWidth, areaHeight, x, y);
  } else if (owned && picture == owned) {
    plan.picture = std::exchange(*owned, imaging::Image{});
  } else {
    plan.picture = *picture;
  }
  // An untiled picture 800 wide with originX 0 on an area 1024 wide starts at (1024 - 800) / 2 =
  // 112.
  Origin at = placeOnArea(x, y, narrow16(plan.picture.width), narrow16(plan.picture.height), areaWidth, areaHeight);
  PaintCall call;
  call.x = at.x;
  call.y = at.y;
  call.width = plan.picture.width;
  call.height = plan.picture.height;
  call.areaWidth = areaWidth;
  call.areaHeight = areaHeight;
  // The step follows the area's width: a monitor 1024 wide gets 8.
  call.step = effectStep(areaWidth);
  call.target = s.paintTarget;
  call.background = s.backgroundColor;
  plan.args = painterArgs(plan.effect, call, seed);
  plan.sound = soundToPlay(entry.soundChoice, entry.soundFile, header.defaultSoundOff, s.defaultSoundFile, s.paintTarget);
  return plan;
}

}  // namespace

PaintPlan PlanPaint(const imaging::Image& prepared, const queue::QueueEntry& entry, const queue::QueueHeader& header,
                    const settings::SettingsValues& s, Int16 areaWidth, Int16 areaHeight, const UnitRandom& random,
                    std::uint32_t seed, Int16 displayDepth) {
  // With no owner, the plan always holds a copy or a tiled canvas.
  return planPaint(prepared, nullptr, entry, header, s, areaWidth, areaHeight, random, seed, displayDepth);
}

PaintPlan PlanPaint(imaging::Image&& prepared, const queue::QueueEntry& entry, const queue::QueueHeader& header,
                    const settings::SettingsValues& s, Int16 areaWidth, Int16 areaHeight, const UnitRandom& random,
                    std::uint32_t seed, Int16 displayDepth) {
  // The same object serves as the picture to read and as the buffer that may be taken.
  return planPaint(prepared, &prepared, entry, header, s, areaWidth, areaHeight, random, seed, displayDepth);
}

}  // namespace lumadex::saver
