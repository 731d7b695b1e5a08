// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "imaging/color_profile.h"
#include "imaging/grey_box.h"
#include "imaging/module_codecs.h"
#include "imaging/orientation.h"
#include "imaging/picture_size.h"
#include "imaging/tiff.h"
#include "imaging/tiff_samples.h"

namespace lumadex::imaging {
namespace {

// Holds the in-memory data that libtiff reads through the callbacks below; pos may lie past the
// end after a seek, and reads from there give nothing.
struct TiffSource {
  std::span<const std::uint8_t> data;
  std::uint64_t pos = 0;
};

// Copies at most what lies between pos and the end, so a short read near the end is how libtiff
// sees missing data. Example: size 100, pos 90, n 16 gives take 10 and leaves pos at 100. A
// negative n fails with -1.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
  auto* src = static_cast<TiffSource*>(h);
  if (n < 0) return -1;
  std::uint64_t left = src->pos < src->data.size() ? src->data.size() - src->pos : 0;
  std::uint64_t take = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), left);
  if (take) std::memcpy(buf, src->data.data() + src->pos, static_cast<std::size_t>(take));
  src->pos += take;
  return static_cast<tmsize_t>(take);
}

// The file is opened for reading only, so every write fails.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

// The new position is the offset added to the start, the current position or the size. A sum that
// overflows 64 bits fails with -1 and leaves pos as it was; a position past the end is kept.
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* src = static_cast<TiffSource*>(h);
  std::uint64_t base = whence == SEEK_CUR ? src->pos : whence == SEEK_END ? src->data.size() : 0;
  std::uint64_t to;
  if (__builtin_add_overflow(base, off, &to)) return static_cast<toff_t>(-1);
  src->pos = to;
  return to;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<TiffSource*>(h)->data.size(); }
// The data is already in memory, so libtiff may read it in place. (Its
// RGBA reader also fails on uncompressed tiles read through ReadProc.)
int MapProc(thandle_t h, void** base, toff_t* size) {
  auto* src = static_cast<TiffSource*>(h);
  // libtiff opened for reading never writes through the mapping.
  *base = const_cast<std::uint8_t*>(src->data.data());
  *size = src->data.size();
  return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages go nowhere: returning 1 tells it they were handled.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Deleters that let unique_ptr free the options and close the file on every return path.
struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};
struct TiffClose {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffFile = std::unique_ptr<TIFF, TiffClose>;

// libtiff's largest single allocation: a strip or tile of the largest
// picture the limits allow, at 16 bits in four samples.
tmsize_t MaxSingleAllocation(const Limits& limits) {
  // Example: maxPixels 10,000,000 gives 80,000,000 bytes; maxPixels 100,000 gives 800,000, raised
  // to the floor of 1,048,576. Pixel counts above 2^28 are capped before the multiply.
  std::uint64_t bytes = std::min<std::uint64_t>(limits.maxPixels, 1ull << 28) * 8;
  return static_cast<tmsize_t>(std::max<std::uint64_t>(bytes, 1u << 20));
}

// The options are freed when this returns, after libtiff has taken them at open. The returned TIFF
// keeps a pointer to src, so src must outlive it. Null when the options cannot be allocated or
// libtiff rejects the data.
TiffFile Open(TiffSource& src, const Limits& limits) {
  std::unique_ptr<TIFFOpenOptions, OptionsFree> opts(TIFFOpenOptionsAlloc());
  if (!opts) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), MaxSingleAllocation(limits));
  TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), Quiet, nullptr);
  return TiffFile(TIFFClientOpenExt("picture", "r", &src, ReadProc, WriteProc, SeekProc,
                                    CloseProc, SizeProc, MapProc, UnmapProc, opts.get()));
}

// Why libtiff could not open the data: kTruncated when the first directory
// runs past the end of the data (classic TIFF; BigTIFF counts as corrupt).
ImageError OpenFailure(std::span<const std::uint8_t> data) {
  // Fewer than 8 bytes cannot hold the byte order, version and first directory offset.
  if (data.size() < 8) return ImageError::kTruncated;
  // "MM" data is big-endian; anything else is read as little-endian.
  const bool big = data[0] == 'M';
  auto u16 = [&](std::size_t at) {
    return big ? (data[at] << 8 | data[at + 1]) : (data[at] | data[at + 1] << 8);
  };
  // Only classic TIFF's version 42 gets the length checks below; BigTIFF's 43 falls here as
  // kCorrupt.
  if (u16(2) != 42) return ImageError::kCorrupt;
  // The 32-bit offset is built from two 16-bit halves in the file's byte order. Example:
  // little-endian bytes 08 00 00 00 give u16(4) = 8 and u16(6) = 0, so ifd = 8.
  const std::uint64_t ifd = big ? (std::uint64_t(u16(4)) << 16 | u16(6))
                                : (std::uint64_t(u16(6)) << 16 | u16(4));
  if (ifd + 2 > data.size()) return ImageError::kTruncated;
  // The entry count sits at the directory's start; each entry takes 12 bytes. If the whole
  // directory fits, the failure has another cause and counts as corrupt.
  const std::uint64_t entries = u16(static_cast<std::size_t>(ifd));
  if (ifd + 2 + entries * 12 > data.size()) return ImageError::kTruncated;
  return ImageError::kCorrupt;
}

// True when a strip or tile of the first directory ends past the data.
bool StrilesBeyondData(TIFF* tif, std::uint64_t size) {
  // An error from either lookup also counts as beyond the data. Comparing bytes with size - offset
  // after offset <= size keeps the sum from overflowing.
  const std::uint32_t n = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  for (std::uint32_t i = 0; i < n; ++i) {
    int err = 0;
    std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &err);
    std::uint64_t bytes = TIFFGetStrileByteCountWithErr(tif, i, &err);
    if (err) return true;
    if (offset > size || bytes > size - offset) return true;
  }
  return false;
}

struct TiffHeader {
  ImageInfo stored;  // as stored, before turning upright
  int orientation = 1;
  // Also the band height the limits were checked against: a tile's length or the clamped rows per
  // strip.
  std::uint32_t bandRows = 1;  // rows one call of the RGBA reader decodes
  bool ownConversion = false;  // read by ReadTiffSamples, not the RGBA reader
};

// Needs h.stored.height set first, for the strip clamp. Tiles must have both sides nonzero, a
// pixel count within maxPixels and a byte size within the same cap libtiff was given at open.
// Strips are checked by byte size alone.
ImageError CheckStripsAndTiles(TIFF* tif, const Limits& limits, TiffHeader& h) {
  const std::uint64_t cap = static_cast<std::uint64_t>(MaxSingleAllocation(limits));
  if (TIFFIsTiled(tif)) {
    std::uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    if (tw == 0 || th == 0) return ImageError::kCorrupt;
    auto pixels = CheckedMul(tw, th);
    if (!pixels || *pixels > limits.maxPixels) return ImageError::kNoMemory;
    std::uint64_t bytes = TIFFTileSize64(tif);
    if (bytes == 0) return ImageError::kCorrupt;
    if (bytes > cap) return ImageError::kNoMemory;
    h.bandRows = th;
  } else {
    std::uint32_t rows = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    std::uint64_t bytes = TIFFStripSize64(tif);
    if (bytes == 0) return ImageError::kCorrupt;
    if (bytes > cap) return ImageError::kNoMemory;
    // A missing tag defaults to a huge value; the clamp turns it into the picture's height.
    // Example: 0xFFFFFFFF rows with a height of 480 gives bandRows 480.
    h.bandRows = std::clamp<std::uint32_t>(rows, 1, static_cast<std::uint32_t>(h.stored.height));
  }
  return ImageError::kNone;
}

// The order matters: the size is checked before the codec, the strips and tiles before their
// positions, and the sample layout last. So an oversized or truncated file fails before any reader
// is chosen.
ImageError ReadHeader(TIFF* tif, std::uint64_t size, const Limits& limits, TiffHeader& h) {
  std::uint32_t w = 0, ht = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &ht))
    return ImageError::kCorrupt;
  // ImageInfo holds ints, so larger sides cannot be represented.
  if (w > INT32_MAX || ht > INT32_MAX) return ImageError::kBadSize;
  h.stored.width = static_cast<int>(w);
  h.stored.height = static_cast<int>(ht);
  if (ImageError e = CheckPictureSize(h.stored.width, h.stored.height, limits);
      e != ImageError::kNone)
    return e;
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  if (!TIFFIsCODECConfigured(compression)) return ImageError::kUnsupportedCompression;
  if (ImageError e = CheckStripsAndTiles(tif, limits, h); e != ImageError::kNone) return e;
  if (StrilesBeyondData(tif, size)) return ImageError::kTruncated;
  std::uint16_t bits = 1, samples = 1, orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  // Example: 8 bits in 3 samples gives a depth of 24.
  h.stored.colorDepth = bits * samples;
  h.orientation = orientation;
  h.ownConversion = WantsSampleReader(tif);
  char message[1024];
  // Only pictures that the RGBA reader will decode are asked whether it can take them.
  if (!h.ownConversion && !TIFFRGBAImageOK(tif, message)) return ImageError::kUnsupported;
  return ImageError::kNone;
}

// The width and height are swapped for orientations that turn the picture a quarter turn, so a
// size read agrees with the decoded picture after OrientUpright.
ImageInfo Upright(const TiffHeader& h) {
  ImageInfo i = h.stored;
  if (SwapsSides(h.orientation)) std::swap(i.width, i.height);
  return i;
}

// The colour map or grey ramp of a picture of up to 8 bits.
std::vector<Rgb> KeptPalette(TIFF* tif, int depth) {
  // Empty for depths over 8 and for pictures without a photometric tag; the caller then treats the
  // picture as colour.
  std::vector<Rgb> pal;
  if (depth > 8) return pal;
  std::uint16_t photometric = 0;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return pal;
  const int levels = 1 << depth;
  if (photometric == PHOTOMETRIC_PALETTE) {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) return pal;
    // The map's entries are 16 bits; their top byte becomes the 8-bit level.
    for (int i = 0; i < levels; ++i)
      pal.push_back(Rgb{std::uint8_t(r[i] >> 8), std::uint8_t(g[i] >> 8), std::uint8_t(b[i] >> 8)});
  } else if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
    for (int i = 0; i < levels; ++i) {
      // Example: at depth 4 the ramp is 0, 17, 34 … 255; at depth 1 it is 0 and 255. Min-is-white
      // reverses it.
      int v = i * 255 / (levels - 1);
      if (photometric == PHOTOMETRIC_MINISWHITE) v = 255 - v;
      pal.push_back(Rgb{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)});
    }
  }
  return pal;
}

struct RgbaEnd {
  void operator()(TIFFRGBAImage* r) const { TIFFRGBAImageEnd(r); }
};

// The RGBA reader writes packed A, B, G, R words (red in the low byte);
// the picture wants B, G, R, X bytes. Colours come premultiplied by alpha.
void ToBgrx(std::uint8_t* row, int width) {
  // Works in place: each 32-bit word is copied out before its own four bytes are overwritten, so
  // the order of the stores does not matter.
  for (int x = 0; x < width; ++x, row += 4) {
    std::uint32_t v;
    std::memcpy(&v, row, 4);
    row[0] = static_cast<std::uint8_t>(TIFFGetB(v));
    row[1] = static_cast<std::uint8_t>(TIFFGetG(v));
    row[2] = static_cast<std::uint8_t>(TIFFGetR(v));
    row[3] = static_cast<std::uint8_t>(TIFFGetA(v));
  }
}

ImageError DecodeRows(TIFF* tif, const TiffHeader& h, Image& img,
                      const DecodeProgress& progress) {
  char message[1024];
  TIFFRGBAImage rgba{};
  // stoponerr = 1 makes the reader fail at the first error instead of continuing past it.
  if (!TIFFRGBAImageBegin(&rgba, tif, 1, message)) return ImageError::kUnsupported;
  std::unique_ptr<TIFFRGBAImage, RgbaEnd> end(&rgba);
  // Rows in stored order, top first: the orientation is applied afterwards,
  // for all eight values alike.
  rgba.orientation = ORIENTATION_TOPLEFT;
  rgba.req_orientation = ORIENTATION_TOPLEFT;
  RowTicker ticker(progress);
  const auto w = static_cast<std::uint32_t>(img.width);
  for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(img.height); y += h.bandRows) {
    // The last band may be shorter. Example: height 100 with bandRows 16 ends with y = 96 and rows
    // = 4.
    std::uint32_t rows = std::min(h.bandRows, static_cast<std::uint32_t>(img.height) - y);
    rgba.row_offset = static_cast<int>(y);
    rgba.col_offset = 0;
    // TIFFRGBAImageGet fills rows × w words from row y onward, straight into the picture's pixels.
    // ToBgrx then reorders each row in place.
    auto* raster = reinterpret_cast<std::uint32_t*>(img.row(static_cast<int>(y)));
    if (!TIFFRGBAImageGet(&rgba, raster, w, rows)) return ImageError::kCorrupt;
    for (std::uint32_t r = 0; r < rows; ++r) {
      std::uint8_t* row = img.row(static_cast<int>(y + r));
      ToBgrx(row, img.width);
      BlendPremultipliedOverGreyBox(std::span<std::uint8_t>(row, img.stride()));
      // The ticker is asked after every row; a false answer stops the decode with kBrokenOff.
      if (!ticker.rowDone()) return ImageError::kBrokenOff;
    }
  }
  return ImageError::kNone;
}

// Colour pictures with an embedded profile are converted to sRGB; grey and
// palette pictures, and four-colour ones, keep the colours as read.
void ConvertEmbeddedColour(TIFF* tif, Image& img) {
  std::uint32_t length = 0;
  void* icc = nullptr;
  // A missing, null or empty profile leaves the colours as read, as does a profile FromIcc cannot
  // use.
  if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &length, &icc) || !icc || !length) return;
  std::uint16_t photometric = 0;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  if (photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_YCBCR) return;
  auto colour = SrgbConversion::FromIcc({static_cast<const std::uint8_t*>(icc), length});
  if (!colour) return;
  for (int y = 0; y < img.height; ++y)
    colour->apply({img.row(y), static_cast<std::size_t>(img.width) * 4});
}

}  // namespace

namespace codec {

InfoResult ReadTiffInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  // Data without a TIFF header is rejected before libtiff is opened.
  if (!ProbeTiff(data)) return ImageError::kCorrupt;
  TiffSource src{data};
  TiffFile tif = Open(src, limits);
  // The open fails before any directory is read, so OpenFailure inspects the raw bytes to tell
  // truncation from corruption.
  if (!tif) return OpenFailure(data);
  TiffHeader h;
  // The same checks as a decode, so a size read fails wherever a decode would, before anything is
  // allocated.
  if (ImageError e = ReadHeader(tif.get(), data.size(), limits, h); e != ImageError::kNone) return e;
  return Upright(h);
}

DecodeResult DecodeTiff(std::span<const std::uint8_t> data, const Limits& limits,
                        const DecodeProgress& progress) {
  if (!ProbeTiff(data)) return ImageError::kCorrupt;
  TiffSource src{data};
  TiffFile tif = Open(src, limits);
  if (!tif) return OpenFailure(data);
  TiffHeader h;
  if (ImageError e = ReadHeader(tif.get(), data.size(), limits, h); e != ImageError::kNone) return e;
  // Allocated at the stored size; the orientation is applied only after conversion.
  auto img = AllocateImage(h.stored);
  if (!img) return img;
  ImageError e = h.ownConversion ? ReadTiffSamples(tif.get(), img.value(), limits, progress)
                                 : DecodeRows(tif.get(), h, img.value(), progress);
  if (e != ImageError::kNone) return e;
  // A grey ramp or colour map is kept only for pictures of up to 8 bits. Only pictures without one
  // go through the embedded profile, and that happens before the picture is turned upright.
  img->palette = KeptPalette(tif.get(), h.stored.colorDepth);
  if (img->palette.empty()) ConvertEmbeddedColour(tif.get(), img.value());
  return OrientUpright(std::move(img.value()), h.orientation);
}

}  // namespace codec
}  // namespace lumadex::imaging
