// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// PNG and icon files written by the program itself, so that the tool needs
// no toolkit to write the pictures it makes.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <new>

#include "common/bytes.h"
#include "imaging/store.h"

namespace lumadex::imaging {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<FileBytes*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + n);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void FlushNothing(png_structp) {}

// libpng's messages go nowhere: a failed write is reported as kWriteFailed.
void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// Writes the rows into `out`; false when libpng gave up. Nothing with a
// destructor lives between the setjmp and a longjmp back to it.
bool WriteRgbRows(const Image& image, FileBytes& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The pixels are stored blue, green, red and a fourth byte.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < image.height; ++y) png_write_row(png, const_cast<png_bytep>(image.row(y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<FileBytes> StorePng(const Image& image) {
  if (!IsWritable(image)) return ImageError::kWriteFailed;
  FileBytes out;
  if (!WriteRgbRows(image, out)) return ImageError::kWriteFailed;
  return out;
}

Result<FileBytes> StoreIco(const Image& image) {
  if (!IsWritable(image) || image.width > 256 || image.height > 256) return ImageError::kWriteFailed;
  constexpr std::uint32_t kDirectory = 6, kEntry = 16, kInfoHeader = 40;
  const auto w = static_cast<std::uint32_t>(image.width), h = static_cast<std::uint32_t>(image.height);
  const std::uint32_t maskRow = (w + 31) / 32 * 4;
  const std::uint32_t bitmapBytes = kInfoHeader + w * h * 4 + maskRow * h;
  FileBytes out;
  try {
    out.resize(kDirectory + kEntry + bitmapBytes);
  } catch (const std::bad_alloc&) {
    return ImageError::kWriteFailed;
  }
  ByteWriter b(out);
  // ICONDIR: reserved, type 1 (icon), one image.
  b.u16le(0);
  b.u16le(1);
  b.u16le(1);
  // ICONDIRENTRY: 256 is written as 0.
  b.u8(static_cast<std::uint8_t>(w & 0xff));
  b.u8(static_cast<std::uint8_t>(h & 0xff));
  b.u8(0);   // no palette
  b.u8(0);   // reserved
  b.u16le(1);   // planes
  b.u16le(32);  // bits per pixel
  b.u32le(bitmapBytes);
  b.u32le(kDirectory + kEntry);
  // The bitmap: its height counts the colour rows and the mask's rows.
  b.u32le(kInfoHeader);
  b.i32le(image.width);
  b.i32le(image.height * 2);
  b.u16le(1);
  b.u16le(32);
  b.u32le(0);  // no compression
  b.u32le(w * h * 4 + maskRow * h);
  b.i32le(0);
  b.i32le(0);
  b.u32le(0);
  b.u32le(0);
  for (int y = image.height - 1; y >= 0; --y) {
    const std::uint8_t* p = image.row(y);
    for (int x = 0; x < image.width; ++x, p += Image::kBytesPerPixel) {
      b.u8(p[0]);
      b.u8(p[1]);
      b.u8(p[2]);
      b.u8(0xff);  // opaque
    }
  }
  b.fill(0, static_cast<std::size_t>(maskRow) * h);  // every pixel shown
  if (!b.ok()) return ImageError::kWriteFailed;
  return out;
}

}  // namespace lumadex::imaging
