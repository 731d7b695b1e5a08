// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libFuzzer target for the JPEG decoder: the full decode through the common
// body, then a scaled decode whose size must follow from the header, and
// the two writers, whose output must decode back to the same picture.
#include <cstdlib>

#include "fuzz/imaging/fuzz_decoder.h"
#include "imaging/bmp.h"
#include "imaging/jpeg.h"
#include "imaging/store.h"

namespace {
using namespace lumadex::imaging;

void CheckScaled(std::span<const std::uint8_t> in, int eighths) {
  const Limits limits = FuzzLimits();
  InfoResult full = ReadJpegInfo(in, limits);
  DecodeResult img = DecodeJpegScaled(in, limits, JpegScale{eighths, 8});
  if (!img.ok()) {
    if (!KnownError(img.error())) std::abort();
    return;
  }
  if (!full.ok()) std::abort();
  // Sides round up, whichever way the picture is turned.
  auto scaled = [&](int side) { return (side * eighths + 7) / 8; };
  if (img->width != scaled(full->width) || img->height != scaled(full->height)) std::abort();
}

void CheckWriters(const Image& img) {
  if (static_cast<long>(img.width) * img.height > 256 * 256) return;
  auto bmp = StoreBmp(img);
  if (!bmp.ok()) std::abort();
  auto back = DecodeBmp(bmp.value(), FuzzLimits());
  if (!back.ok() || back->width != img.width || back->height != img.height) std::abort();
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (!(back->at(x, y) == img.at(x, y))) std::abort();
  auto jpeg = StoreJpeg(img, 50);
  if (!jpeg.ok()) std::abort();
  auto again = DecodeJpeg(jpeg.value(), FuzzLimits());
  if (!again.ok() || again->width != img.width || again->height != img.height) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ContentDecoder kDecoder{"jpeg", ProbeJpeg, ReadJpegInfo, DecodeJpeg};
  FuzzDecoder(kDecoder, data, size);
  std::span<const std::uint8_t> in(data, size);
  if (size > 0) CheckScaled(in, 1 + data[size - 1] % 8);
  DecodeResult img = DecodeJpeg(in, FuzzLimits());
  if (img.ok()) CheckWriters(img.value());
  return 0;
}
