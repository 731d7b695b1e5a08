// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/tiff_samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/grey_box.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

// How the first directory stores its samples.
struct Layout {
  std::uint16_t photometric = 0, bits = 0, format = SAMPLEFORMAT_UINT, samples = 1;
  bool separate = false;  // one plane per sample
  int colours = 1;        // 1 grey, 3 RGB or CIELab, 4 CMYK
  int alpha = -1;         // index of the alpha sample, or -1
  bool premultiplied = false;
  // Signed integer samples: the values shown black and white.
  std::int64_t low = 0, high = 0;
};

bool ReadLayout(TIFF* tif, Layout& l) {
  std::uint16_t planar = PLANARCONFIG_CONTIG, inkset = INKSET_CMYK, compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.format);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
  // Writers of scientific data leave out the photometric tag: grey for one
  // or two samples, RGB for more.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
    l.photometric = l.samples < 3 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  l.separate = planar == PLANARCONFIG_SEPARATE;
  // JPEG data comes as the codec's own colours; the RGBA reader knows them.
  if (compression == COMPRESSION_JPEG || compression == COMPRESSION_OJPEG) return false;
  switch (l.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: l.colours = 1; break;
    case PHOTOMETRIC_RGB: l.colours = 3; break;
    case PHOTOMETRIC_CIELAB:
      if (l.bits != 8) return false;
      l.colours = 3;
      break;
    case PHOTOMETRIC_SEPARATED:
      if (inkset != INKSET_CMYK) return false;
      l.colours = 4;
      break;
    default: return false;
  }
  if (l.samples < l.colours) return false;
  bool wholeBytes = l.bits % 8 == 0;
  if (l.format == SAMPLEFORMAT_IEEEFP) {
    if (l.bits != 32) return false;
  } else if (l.format == SAMPLEFORMAT_INT) {
    // Signed samples (measurements, mostly) in grey or RGB.
    if ((l.bits != 8 && l.bits != 16 && l.bits != 32) || l.colours == 4 ||
        l.photometric == PHOTOMETRIC_CIELAB)
      return false;
  } else if (l.format != SAMPLEFORMAT_UINT || l.bits < 8 || l.bits > 32) {
    return false;
  }
  if (TIFFIsTiled(tif) && !wholeBytes) return false;
  std::uint16_t extras = 0;
  std::uint16_t* kinds = nullptr;
  if (l.samples > l.colours && TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extras, &kinds) &&
      extras > 0 && kinds) {
    if (kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA) {
      l.alpha = l.colours;
      l.premultiplied = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
  }
  // Signed alpha has no meaning of its own.
  if (l.format == SAMPLEFORMAT_INT && l.alpha >= 0) return false;
  return true;
}

// A value from 0 to 1 to the nearest of 256 levels.
std::uint8_t Level(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// One row of every plane, and how to read sample k of a plane's row.
class RowSamples {
 public:
  RowSamples(const Layout& l) : l_(l) {}
  std::vector<const std::uint8_t*> planes;

  // Sample s of pixel x as stored.
  std::uint32_t raw(int x, int s) const {
    const std::uint8_t* row = planes[l_.separate ? static_cast<std::size_t>(s) : 0];
    std::size_t k = l_.separate ? static_cast<std::size_t>(x)
                                : static_cast<std::size_t>(x) * l_.samples + static_cast<std::size_t>(s);
    switch (l_.bits) {
      case 8: return row[k];
      case 16: { std::uint16_t v; std::memcpy(&v, row + 2 * k, 2); return v; }
      case 32: { std::uint32_t v; std::memcpy(&v, row + 4 * k, 4); return v; }
      default: break;
    }
    // Packed samples, most significant bit first (libtiff leaves them as stored).
    std::uint64_t bit = k * l_.bits;
    std::uint32_t v = 0;
    for (int i = 0; i < l_.bits; ++i, ++bit)
      v = (v << 1) | ((row[bit / 8] >> (7 - bit % 8)) & 1u);
    return v;
  }

  // Sample s of pixel x as a signed value (8, 16 or 32 bits).
  std::int64_t value(int x, int s) const {
    std::uint32_t v = raw(x, s);
    switch (l_.bits) {
      case 8: return static_cast<std::int8_t>(v);
      case 16: return static_cast<std::int16_t>(v);
      default: return static_cast<std::int32_t>(v);
    }
  }

  // Sample s of pixel x from 0 to 1.
  double unit(int x, int s) const {
    if (l_.format == SAMPLEFORMAT_INT)
      return l_.high > l_.low
                 ? static_cast<double>(value(x, s) - l_.low) / static_cast<double>(l_.high - l_.low)
                 : 0.0;
    std::uint32_t v = raw(x, s);
    if (l_.format == SAMPLEFORMAT_IEEEFP) {
      float f;
      std::memcpy(&f, &v, 4);
      return std::isnan(f) ? 0.0 : std::clamp(static_cast<double>(f), 0.0, 1.0);
    }
    return static_cast<double>(v) / static_cast<double>((std::uint64_t{1} << l_.bits) - 1);
  }

  // Sample s of pixel x in 256 levels: integer samples of 16 bits and more
  // keep their top eight bits, as the PNG reader does, and floating point
  // the top eight of its 16-bit value; narrower ones and signed ones go to
  // the nearest level.
  std::uint8_t level(int x, int s) const {
    if (l_.format == SAMPLEFORMAT_UINT && l_.bits >= 16)
      return static_cast<std::uint8_t>(raw(x, s) >> (l_.bits - 8));
    if (l_.format == SAMPLEFORMAT_IEEEFP)  // through 16 bits, as other readers go
      return static_cast<std::uint8_t>(std::lround(unit(x, s) * 65535.0) >> 8);
    return Level(unit(x, s));
  }

 private:
  const Layout& l_;
};


// sRGB's transfer curve, from linear light.
double Encode(double c) {
  c = std::clamp(c, 0.0, 1.0);
  return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

// CIE L*a*b* (8 bits: L* scaled to 0..255, a* and b* signed) to sRGB, with
// the D65 white of sRGB itself, so that white stays white.
Rgb FromLab(std::uint32_t l8, std::uint32_t a8, std::uint32_t b8) {
  double l = l8 * 100.0 / 255.0;
  double a = static_cast<std::int8_t>(a8), b = static_cast<std::int8_t>(b8);
  double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  auto inv = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
  double x = 0.95047 * inv(fx), y = inv(fy), z = 1.08883 * inv(fz);
  double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
  double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
  double bl = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
  return Rgb{Level(Encode(r)), Level(Encode(g)), Level(Encode(bl))};
}

void ConvertRow(const Layout& l, const RowSamples& s, int width, std::uint8_t* out, bool& anyAlpha) {
  for (int x = 0; x < width; ++x, out += Image::kBytesPerPixel) {
    Rgb c;
    switch (l.photometric) {
      case PHOTOMETRIC_MINISBLACK:
      case PHOTOMETRIC_MINISWHITE: {
        std::uint8_t g = s.level(x, 0);
        if (l.photometric == PHOTOMETRIC_MINISWHITE) g = static_cast<std::uint8_t>(255 - g);
        c = Rgb{g, g, g};
        break;
      }
      case PHOTOMETRIC_RGB: c = Rgb{s.level(x, 0), s.level(x, 1), s.level(x, 2)}; break;
      case PHOTOMETRIC_CIELAB: c = FromLab(s.raw(x, 0), s.raw(x, 1), s.raw(x, 2)); break;
      default: {  // CMYK
        double k = 1 - s.unit(x, 3);
        c = Rgb{Level((1 - s.unit(x, 0)) * k), Level((1 - s.unit(x, 1)) * k), Level((1 - s.unit(x, 2)) * k)};
      }
    }
    PutPixel(out, c);
    if (l.alpha >= 0) {
      out[3] = s.level(x, l.alpha);
      anyAlpha |= out[3] != 0;
    }
  }
}

// Every sample band (a strip, or a row of tiles) of the picture in turn.
class BandReader {
 public:
  BandReader(TIFF* tif, const Layout& l, const Image& img, const Limits& limits)
      : tif_(tif), l_(l), img_(img), limits_(limits) {}

  ImageError start() {
    planes_ = l_.separate ? l_.samples : 1;
    tiled_ = TIFFIsTiled(tif_);
    if (tiled_) {
      TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &tileW_);
      TIFFGetField(tif_, TIFFTAG_TILELENGTH, &bandRows_);
      if (tileW_ == 0 || bandRows_ == 0) return ImageError::kCorrupt;
      std::uint64_t pixelBytes = static_cast<std::uint64_t>(l_.bits / 8) * (l_.separate ? 1 : l_.samples);
      stride_ = static_cast<std::size_t>(pixelBytes * static_cast<std::uint64_t>(img_.width));
      tileRow_ = static_cast<std::size_t>(TIFFTileRowSize64(tif_));
      chunk_ = static_cast<std::size_t>(TIFFTileSize64(tif_));
    } else {
      TIFFGetFieldDefaulted(tif_, TIFFTAG_ROWSPERSTRIP, &bandRows_);
      bandRows_ = std::clamp<std::uint32_t>(bandRows_, 1, static_cast<std::uint32_t>(img_.height));
      stride_ = static_cast<std::size_t>(TIFFScanlineSize64(tif_));
      chunk_ = static_cast<std::size_t>(TIFFStripSize64(tif_));
    }
    auto bandPixels = CheckedMul(bandRows_, static_cast<std::uint64_t>(img_.width));
    if (!bandPixels || *bandPixels > limits_.maxPixels || stride_ == 0 || chunk_ == 0)
      return ImageError::kNoMemory;
    try {
      band_.assign(planes_, std::vector<std::uint8_t>(stride_ * bandRows_));
      chunkBuf_.resize(chunk_);
    } catch (const std::bad_alloc&) {
      return ImageError::kNoMemory;
    }
    return ImageError::kNone;
  }

  std::uint32_t bandRows() const { return bandRows_; }

  // Reads the band that starts at row y.
  ImageError read(std::uint32_t y) {
    for (std::uint16_t p = 0; p < planes_; ++p) {
      std::vector<std::uint8_t>& out = band_[p];
      std::fill(out.begin(), out.end(), 0);
      if (!tiled_) {
        tstrile_t strip = TIFFComputeStrip(tif_, y, p);
        if (TIFFReadEncodedStrip(tif_, strip, out.data(), static_cast<tmsize_t>(out.size())) < 0)
          return ImageError::kCorrupt;
        continue;
      }
      std::size_t pixelBytes = stride_ / static_cast<std::size_t>(img_.width);
      for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(img_.width); x += tileW_) {
        tstrile_t tile = TIFFComputeTile(tif_, x, y, 0, p);
        if (TIFFReadEncodedTile(tif_, tile, chunkBuf_.data(), static_cast<tmsize_t>(chunk_)) < 0)
          return ImageError::kCorrupt;
        std::size_t cols = std::min<std::size_t>(tileW_, static_cast<std::size_t>(img_.width) - x);
        for (std::uint32_t r = 0; r < bandRows_; ++r)
          std::memcpy(out.data() + r * stride_ + x * pixelBytes, chunkBuf_.data() + r * tileRow_,
                      cols * pixelBytes);
      }
    }
    return ImageError::kNone;
  }

  // Row r of the band just read, every plane.
  void row(std::uint32_t r, RowSamples& s) const {
    s.planes.clear();
    for (const auto& b : band_) s.planes.push_back(b.data() + r * stride_);
  }

 private:
  TIFF* tif_;
  const Layout& l_;
  const Image& img_;
  const Limits& limits_;
  std::uint16_t planes_ = 1;
  bool tiled_ = false;
  std::uint32_t tileW_ = 0, bandRows_ = 1;
  std::size_t stride_ = 0, tileRow_ = 0, chunk_ = 0;
  std::vector<std::vector<std::uint8_t>> band_;
  std::vector<std::uint8_t> chunkBuf_;
};

// True when no colour exceeds its alpha, as in colours truly multiplied by
// it. Some writers mark straight alpha as associated; their colours give
// them away.
bool Premultiplied(const Image& img) {
  for (std::size_t i = 0; i + 3 < img.pixels.size(); i += Image::kBytesPerPixel) {
    std::uint8_t a = img.pixels[i + 3];
    if (img.pixels[i] > a || img.pixels[i + 1] > a || img.pixels[i + 2] > a) return false;
  }
  return true;
}

// Signed samples have no black and white of their own: the lower of zero
// and the lowest colour sample of the picture is shown black, the higher of
// zero and the highest white, so that a picture of positive values keeps
// zero as black. Reads every band once before the picture is converted.
ImageError FindSignedRange(BandReader& bands, RowSamples& samples, Layout& l, const Image& img,
                           RowTicker& ticker) {
  std::int64_t low = 0, high = 0;
  const auto height = static_cast<std::uint32_t>(img.height);
  for (std::uint32_t y = 0; y < height; y += bands.bandRows()) {
    if (ImageError e = bands.read(y); e != ImageError::kNone) return e;
    for (std::uint32_t r = 0; r < bands.bandRows() && y + r < height; ++r) {
      bands.row(r, samples);
      for (int x = 0; x < img.width; ++x)
        for (int c = 0; c < l.colours; ++c) {
          std::int64_t v = samples.value(x, c);
          low = std::min(low, v);
          high = std::max(high, v);
        }
      if (!ticker.workDone()) return ImageError::kBrokenOff;
    }
  }
  l.low = low;
  l.high = high;
  return ImageError::kNone;
}

}  // namespace

bool WantsSampleReader(TIFF* tif) {
  Layout l;
  if (!ReadLayout(tif, l)) return false;
  return l.bits > 8 || l.format != SAMPLEFORMAT_UINT || l.photometric == PHOTOMETRIC_CIELAB ||
         l.alpha >= 0;
}

ImageError ReadTiffSamples(TIFF* tif, Image& img, const Limits& limits,
                           const DecodeProgress& progress) {
  Layout l;
  if (!ReadLayout(tif, l)) return ImageError::kUnsupported;
  BandReader bands(tif, l, img, limits);
  if (ImageError e = bands.start(); e != ImageError::kNone) return e;
  RowSamples samples(l);
  RowTicker ticker(progress);
  if (l.format == SAMPLEFORMAT_INT)
    if (ImageError e = FindSignedRange(bands, samples, l, img, ticker); e != ImageError::kNone)
      return e;
  bool anyAlpha = false;
  const auto height = static_cast<std::uint32_t>(img.height);
  for (std::uint32_t y = 0; y < height; y += bands.bandRows()) {
    if (ImageError e = bands.read(y); e != ImageError::kNone) return e;
    for (std::uint32_t r = 0; r < bands.bandRows() && y + r < height; ++r) {
      bands.row(r, samples);
      ConvertRow(l, samples, img.width, img.row(static_cast<int>(y + r)), anyAlpha);
      if (!ticker.rowDone()) return ImageError::kBrokenOff;
    }
  }
  // Alpha that is zero everywhere was never set: the picture stays opaque.
  if (l.alpha >= 0 && !anyAlpha) {
    for (std::size_t i = 3; i < img.pixels.size(); i += Image::kBytesPerPixel) img.pixels[i] = 255;
  } else if (l.alpha >= 0) {
    if (l.premultiplied && Premultiplied(img)) BlendPremultipliedOverGreyBox(img.pixels);
    else BlendStraightOverGreyBox(img.pixels);
  }
  return ImageError::kNone;
}

}  // namespace lumadex::imaging
