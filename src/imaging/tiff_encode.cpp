// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Writing a picture as an RGB TIFF file through libtiff, for the tool's
// demonstration files. Lives in the TIFF module beside the reader.
#include <tiffio.h>

#include <vector>

#include "imaging/module_codecs.h"

namespace lumadex::imaging::codec {

bool WriteTiff(const Image& img, const std::string& path) {
  if (img.width <= 0 || img.height <= 0) return false;
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, img.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, img.height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
  bool ok = true;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(img.width) * 3);
  for (int y = 0; ok && y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const Rgb c = img.at(x, y);
      row[x * 3] = c.r, row[x * 3 + 1] = c.g, row[x * 3 + 2] = c.b;
    }
    ok = TIFFWriteScanline(t, row.data(), static_cast<unsigned>(y), 0) >= 0;
  }
  TIFFClose(t);
  return ok;
}

}  // namespace lumadex::imaging::codec
