// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include "imaging/grey_box.h"
#include "imaging/ico.h"
#include "imaging/picture_size.h"

namespace lumadex::imaging {
namespace {

// The depth reported for every icon, whatever its own bit depth, because the pixels are handed
// back as true colour.
constexpr int kRenderedDepth = 24;

// Reads the first image; the reader's own size check comes first.
DecodeResult ReadFirstImage(std::span<const std::uint8_t> data, const Limits& limits,
                            QImage& out) {
  // Data without an icon directory is refused here, before Qt's reader is asked to read it.
  if (!ProbeIco(data)) return ImageError::kCorrupt;
  // fromRawData wraps the caller's bytes without copying, so data must stay alive while bytes,
  // buffer and reader are in use.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()),
                                             static_cast<qsizetype>(data.size()));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return ImageError::kCorrupt;
  QImageReader reader(&buffer, "ico");
  // The handler may not know the size before reading, giving an invalid QSize; then only the check
  // after the read applies.
  if (QSize s = reader.size(); s.isValid()) {
    if (ImageError e = CheckPictureSize(s.width(), s.height(), limits); e != ImageError::kNone)
      return e;
  }
  // Every failure Qt reports, whatever its cause, comes back as kCorrupt.
  if (!reader.read(&out) || out.isNull()) return ImageError::kCorrupt;
  if (ImageError e = CheckPictureSize(out.width(), out.height(), limits); e != ImageError::kNone)
    return e;
  // The empty Image only marks success; the picture itself goes back through out.
  return Image{};
}

}  // namespace

bool ProbeIco(std::span<const std::uint8_t> data) {
  return data.size() >= 6 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0 &&
         (data[4] != 0 || data[5] != 0);
}

// The whole first image is read just to learn its size.
InfoResult ReadIcoInfo(std::span<const std::uint8_t> data, const Limits& limits) {
  QImage icon;
  if (auto r = ReadFirstImage(data, limits, icon); !r) return r.error();
  return ImageInfo{icon.width(), icon.height(), kRenderedDepth};
}

DecodeResult DecodeIco(std::span<const std::uint8_t> data, const Limits& limits,
                       const DecodeProgress& progress) {
  QImage icon;
  if (auto r = ReadFirstImage(data, limits, icon); !r) return r;
  // ARGB32 makes each scanline an array of QRgb words; a null result means the conversion could
  // not allocate.
  icon = icon.convertToFormat(QImage::Format_ARGB32);
  if (icon.isNull()) return ImageError::kNoMemory;
  auto img = AllocateImage(ImageInfo{icon.width(), icon.height(), kRenderedDepth});
  if (!img) return img;
  RowTicker ticker(progress);
  // Each row is copied as B, G, R, A, blended onto the grey box in place, then counted; a progress
  // callback that stops the work ends the decode with kBrokenOff.
  for (int y = 0; y < icon.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(icon.constScanLine(y));
    std::uint8_t* row = img->row(y);
    for (int x = 0; x < icon.width(); ++x) {
      std::uint8_t* p = row + static_cast<std::size_t>(x) * Image::kBytesPerPixel;
      p[0] = static_cast<std::uint8_t>(qBlue(src[x]));
      p[1] = static_cast<std::uint8_t>(qGreen(src[x]));
      p[2] = static_cast<std::uint8_t>(qRed(src[x]));
      p[3] = static_cast<std::uint8_t>(qAlpha(src[x]));
    }
    BlendStraightOverGreyBox(std::span<std::uint8_t>(row, img->stride()));
    if (!ticker.rowDone()) return ImageError::kBrokenOff;
  }
  return img;
}

std::span<const ContentDecoder> IcoContentDecoders() {
  static const ContentDecoder kIco[] = {{"ico", ProbeIco, ReadIcoInfo, DecodeIco}};
  return kIco;
}

}  // namespace lumadex::imaging
