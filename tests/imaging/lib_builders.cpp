// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/lib_builders.h"

#include "common/bytes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace lumadex::imaging::testing {

std::vector<Rgb> Blocks(int gridWidth, const std::vector<Rgb>& colours) {
  // Integer division drops colours past the last full row of blocks. With gridWidth 2 and five
  // colours, gridHeight is 2 and the fifth colour is never used.
  const int gridHeight = static_cast<int>(colours.size()) / gridWidth;
  std::vector<Rgb> px;
  // Each pixel (x, y) takes colours[(y / 8) * gridWidth + x / 8]. In a grid two blocks wide, pixel
  // (9, 3) takes colour 1.
  for (int y = 0; y < gridHeight * 8; ++y)
    for (int x = 0; x < gridWidth * 8; ++x)
      px.push_back(colours[static_cast<std::size_t>((y / 8) * gridWidth + x / 8)]);
  return px;
}

namespace {

// One scan per AC coefficient and bit plane after a DC scan: a valid
// progression with far more scans than any encoder writes.
std::vector<jpeg_scan_info> ManyScans() {
  // The list starts with a DC scan of component 0. Then, for each k from 1 to 63, it adds a first
  // AC scan at Al 3 and three refinements that lower Al by one bit each time, giving 1 + 63 × 4
  // scans. Each scan names only component 0.
  std::vector<jpeg_scan_info> scans;
  scans.push_back({1, {0, 0, 0, 0}, 0, 0, 0, 0});
  for (int k = 1; k < 64; ++k) {
    scans.push_back({1, {0, 0, 0, 0}, k, k, 0, 3});
    for (int al = 2; al >= 0; --al) scans.push_back({1, {0, 0, 0, 0}, k, k, al + 1, al});
  }
  return scans;
}

Bytes JpegRow(const JpegFixture& s, int y) {
  Bytes row;
  if (!s.cmyk.empty()) {
    // Stored samples bypass pixels and kind. Row y is width × 4 bytes starting at y × width × 4,
    // so in a 16-wide picture row 2 starts at byte 128.
    auto from = s.cmyk.begin() + static_cast<std::ptrdiff_t>(y) * s.width * 4;
    return Bytes(from, from + s.width * 4);
  }
  for (int x = 0; x < s.width; ++x) {
    const Rgb& c = s.pixels[static_cast<std::size_t>(y * s.width + x)];
    switch (s.kind) {
      case JpegKind::kColor: row.insert(row.end(), {c.r, c.g, c.b}); break;
      case JpegKind::kGrey: row.push_back(c.r); break;
      // Inks from the colour with no black; Adobe files store them inverted.
      case JpegKind::kCmykAdobe:
      case JpegKind::kYcckAdobe: row.insert(row.end(), {c.r, c.g, c.b, 255}); break;
      case JpegKind::kCmykPlain:
        row.insert(row.end(), {std::uint8_t(255 - c.r), std::uint8_t(255 - c.g),
                               std::uint8_t(255 - c.b), 0});
        break;
    }
  }
  return row;
}

}  // namespace

Bytes MakeJpeg(const JpegFixture& s) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(s.width);
  c.image_height = static_cast<JDIMENSION>(s.height);
  const bool fourColour = s.kind != JpegKind::kColor && s.kind != JpegKind::kGrey;
  // These two fields must be set before jpeg_set_defaults, which chooses the file's colour space
  // and component layout from them. CMYK input stays CMYK in the file unless jpeg_set_colorspace
  // below switches it to YCCK.
  c.input_components = s.kind == JpegKind::kGrey ? 1 : fourColour ? 4 : 3;
  c.in_color_space = s.kind == JpegKind::kGrey ? JCS_GRAYSCALE : fourColour ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  if (s.kind == JpegKind::kYcckAdobe) jpeg_set_colorspace(&c, JCS_YCCK);
  // The defaults turn on the Adobe segment for four-colour input. Turning it off here is what sets
  // the plain kind apart from the Adobe kind in the file.
  if (s.kind == JpegKind::kCmykPlain) c.write_Adobe_marker = FALSE;
  // TRUE keeps every quantisation value within the baseline limit of 255.
  jpeg_set_quality(&c, s.quality, TRUE);
  // This must follow jpeg_set_defaults, which gives the first component 2 × 2 sampling. Setting 1
  // for every component writes chroma at full resolution.
  for (int i = 0; i < c.num_components; ++i)
    c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  // The vector is declared outside the branch because c.scan_info points into it and is read until
  // compression finishes.
  std::vector<jpeg_scan_info> scans;
  if (s.manyScans) {
    scans = ManyScans();
    c.scan_info = scans.data();
    c.num_scans = static_cast<int>(scans.size());
  } else if (s.progressive) {
    jpeg_simple_progression(&c);
  }
  // Markers must be written after jpeg_start_compress and before the first scanline, so the APP1
  // and ICC segments come here.
  jpeg_start_compress(&c, TRUE);
  if (!s.app1.empty())
    jpeg_write_marker(&c, JPEG_APP0 + 1, s.app1.data(), static_cast<unsigned>(s.app1.size()));
  if (!s.icc.empty()) jpeg_write_icc_profile(&c, s.icc.data(), static_cast<unsigned>(s.icc.size()));
  for (int y = 0; y < s.height; ++y) {
    Bytes row = JpegRow(s, y);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // size holds the final length only after jpeg_finish_compress. The buffer belongs to the memory
  // destination, so it is copied out and then freed with std::free.
  Bytes file(out, out + size);
  std::free(out);
  return file;
}

// The result is 32 bytes in all: the 6-byte "Exif" prefix, an 8-byte TIFF header, a 2-byte field
// count, one 12-byte entry and a 4-byte next-directory link.
Bytes ExifApp1(int orientation, bool bigEndian) {
  Bytes b = {'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](int v) {
    if (bigEndian) b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    else b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  auto u32 = [&](std::uint32_t v) {
    // The order of the two halves follows the byte order. u32(8) gives 00 00 00 08 in big-endian
    // and 08 00 00 00 in little-endian.
    if (bigEndian) { u16(int(v >> 16)); u16(int(v & 0xffff)); }
    else { u16(int(v & 0xffff)); u16(int(v >> 16)); }
  };
  b.insert(b.end(), bigEndian ? std::initializer_list<std::uint8_t>{'M', 'M'}
                              : std::initializer_list<std::uint8_t>{'I', 'I'});
  // The directory offset 8 counts from the byte-order mark, not from the "Exif" prefix.
  u16(42);
  u32(8);          // first directory right after the header
  u16(1);          // one field
  u16(0x0112);     // orientation
  u16(3);          // SHORT
  u32(1);          // one value
  // A SHORT value sits in the first two bytes of the four-byte value field, and the zero fills the
  // other two.
  u16(orientation);
  u16(0);          // rest of the value field
  u32(0);          // no next directory
  return b;
}

namespace {
// libpng hands encoded bytes to this callback, which appends them to the Bytes registered as the
// io pointer. Output goes to memory, so FlushPng has nothing to do.
void AppendPng(png_structp png, png_bytep data, std::size_t n) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void FlushPng(png_structp) {}
}  // namespace

Bytes MakePng(const PngFixture& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendPng, FlushPng);
  // Each entry of s.rows must already be packed for this bit depth and colour type, because rows
  // are passed to libpng unchanged.
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height),
               s.bitDepth, s.colorType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> pal;
  for (const Rgb& c : s.palette) pal.push_back(png_color{c.r, c.g, c.b});
  if (!pal.empty()) png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
  Bytes alpha = s.paletteAlpha;
  // Each byte is the alpha of the palette entry with the same index.
  if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  png_color_16 grey{};
  // A negative value means there is no grey tRNS chunk.
  if (s.transparentGrey >= 0) {
    grey.gray = static_cast<png_uint_16>(s.transparentGrey);
    png_set_tRNS(png, info, nullptr, 0, &grey);
  }
  if (!s.text.empty()) {
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = const_cast<char*>("Comment");
    t.text = const_cast<char*>(s.text.c_str());
    t.text_length = s.text.size();
    png_set_text(png, info, &t, 1);
  }
  if (!s.icc.empty())
    png_set_iCCP(png, info, "profile", PNG_COMPRESSION_TYPE_BASE, s.icc.data(),
                 static_cast<png_uint_32>(s.icc.size()));
  if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
  // The cHRM chunk is written only when exactly eight values are given, in the order white, red,
  // green, blue.
  if (s.chrm.size() == 8)
    png_set_cHRM(png, info, s.chrm[0], s.chrm[1], s.chrm[2], s.chrm[3], s.chrm[4], s.chrm[5],
                 s.chrm[6], s.chrm[7]);
  png_write_info(png, info);
  // With Adam7, png_set_interlace_handling returns 7. Every pass is given all the full rows and
  // libpng picks out that pass's pixels, so s.rows is sent seven times.
  const int passes = s.interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (const Bytes& row : s.rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {
// Returning n tells giflib that every byte was taken.
int AppendGif(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

// An empty list yields no map, so the screen or image descriptor is written without a colour
// table.
ColorMapObject* MapOf(const std::vector<Rgb>& colours) {
  if (colours.empty()) return nullptr;
  std::vector<GifColorType> c;
  for (const Rgb& x : colours) c.push_back(GifColorType{x.r, x.g, x.b});
  return GifMakeMapObject(static_cast<int>(c.size()), c.data());
}
}  // namespace

Bytes MakeGif(const GifFixture& s) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGif, &error);
  // true selects GIF89, the version that carries the graphic control extension written below.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = MapOf(s.globalMap);
  ColorMapObject* local = MapOf(s.localMap);
  EGifPutScreenDesc(gif, s.screenWidth, s.screenHeight, 8, s.background, global);
  if (s.transparent >= 0) {
    // The extension's four bytes are flags with bit 0 set to mark transparency, a two-byte delay
    // of 0, and the transparent index.
    GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(s.transparent)};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
  }
  EGifPutImageDesc(gif, s.left, s.top, s.width, s.height, s.interlaced, local);
  std::vector<int> order;
  if (s.interlaced) {
    // The passes start at rows 0, 4, 2 and 1, with steps 8, 8, 4 and 2. For a height of 5 the rows
    // are sent in the order 0, 4, 2, 1, 3, which is the order giflib expects for an interlaced
    // image.
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < s.height; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2)
        order.push_back(y);
  } else {
    for (int y = 0; y < s.height; ++y) order.push_back(y);
  }
  for (int y : order) {
    // s.indices must hold width × height bytes, one row of width bytes per line.
    Bytes row(s.indices.begin() + y * s.width, s.indices.begin() + (y + 1) * s.width);
    EGifPutLine(gif, row.data(), s.width);
  }
  // Closing the file writes the trailer through AppendGif, so out is complete only after this
  // call.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  GifFreeMapObject(local);
  return out;
}

namespace {
// An in-memory file for TIFFClientOpen: the bytes written so far and the current position, which
// the read, write and seek callbacks share.
struct MemFile {
  Bytes data;
  std::uint64_t pos = 0;
};
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<MemFile*>(h);
  // At or past the end, left is 0, so nothing is copied and 0 is returned.
  std::uint64_t left = f->pos < f->data.size() ? f->data.size() - f->pos : 0;
  std::uint64_t take = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), left);
  std::memcpy(buf, f->data.data() + f->pos, take);
  f->pos += take;
  return static_cast<tmsize_t>(take);
}
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<MemFile*>(h);
  // Writing beyond the end grows the buffer, and resize fills any gap left by an earlier seek with
  // zero bytes.
  if (f->data.size() < f->pos + static_cast<std::uint64_t>(n)) f->data.resize(f->pos + n);
  std::memcpy(f->data.data() + f->pos, buf, static_cast<std::size_t>(n));
  f->pos += static_cast<std::uint64_t>(n);
  return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemFile*>(h);
  // Any whence other than SEEK_CUR or SEEK_END counts from 0, as SEEK_SET does.
  f->pos = (whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->data.size() : 0) + off;
  return f->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
// Returning 0 tells libtiff the file cannot be mapped, so all reads go through MemRead.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}
}  // namespace

// The list's storage is copied byte for byte, so samples keep the host's byte order. On a
// little-endian host, 0x0102 becomes 02 01.
Bytes HostBytes(std::initializer_list<std::uint16_t> samples) {
  Bytes b(samples.size() * 2);
  std::memcpy(b.data(), std::data(samples), b.size());
  return b;
}

Bytes HostBytes(std::initializer_list<std::int16_t> samples) {
  Bytes b(samples.size() * 2);
  std::memcpy(b.data(), std::data(samples), b.size());
  return b;
}

Bytes HostBytes(std::initializer_list<std::int32_t> samples) {
  Bytes b(samples.size() * 4);
  std::memcpy(b.data(), std::data(samples), b.size());
  return b;
}

Bytes HostBytes(std::initializer_list<float> samples) {
  Bytes b(samples.size() * 4);
  std::memcpy(b.data(), std::data(samples), b.size());
  return b;
}

Bytes MakeTiff(const TiffFixture& s) {
  MemFile f;
  TIFF* tif = TIFFClientOpen("fixture", "w", &f, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                             MemMap, MemUnmap);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(s.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(s.height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(s.samples));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(s.bits));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(s.photometric));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(s.compression));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, s.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, static_cast<std::uint16_t>(s.sampleFormat));
  if (!s.icc.empty())
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(s.icc.size()), s.icc.data());
  TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(s.orientation));
  if (s.alpha) {
    std::uint16_t extra[] = {s.associated ? std::uint16_t{EXTRASAMPLE_ASSOCALPHA}
                                          : std::uint16_t{EXTRASAMPLE_UNASSALPHA}};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  std::vector<std::uint16_t> r, g, b;
  if (!s.colorMap.empty()) {
    // The TIFF colour map needs 1 << bits entries per channel; entries past colorMap stay 0.
    // Multiplying by 257 widens 8-bit levels to 16-bit: 255 becomes 65535 and 128 becomes 32896.
    r.assign(std::size_t{1} << s.bits, 0);
    g = b = r;
    for (std::size_t i = 0; i < s.colorMap.size(); ++i) {
      r[i] = static_cast<std::uint16_t>(s.colorMap[i].r * 257);
      g[i] = static_cast<std::uint16_t>(s.colorMap[i].g * 257);
      b[i] = static_cast<std::uint16_t>(s.colorMap[i].b * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
  }
  // Packed rows round up to whole bytes. Width 3 with one 1-bit sample gives 1 byte; width 2 with
  // three 8-bit samples gives 6 bytes.
  const std::size_t rowBytes = (static_cast<std::size_t>(s.width) * s.samples * s.bits + 7) / 8;
  if (s.tileSize) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, static_cast<std::uint32_t>(s.tileSize));
    TIFFSetField(tif, TIFFTAG_TILELENGTH, static_cast<std::uint32_t>(s.tileSize));
    // Tiles are copied a whole pixel at a time, so this counts bytes per pixel rather than bits.
    const std::size_t pixelBytes = static_cast<std::size_t>(s.samples * s.bits / 8);
    for (int ty = 0; ty < s.height; ty += s.tileSize) {
      for (int tx = 0; tx < s.width; tx += s.tileSize) {
        // The tile starts as zeros, and only pixels inside the image are copied in. With width 3
        // and tileSize 2, the tile at tx 2 gets one column and the rest stays 0.
        Bytes tile(static_cast<std::size_t>(s.tileSize * s.tileSize) * pixelBytes, 0);
        for (int y = 0; y < s.tileSize && ty + y < s.height; ++y)
          for (int x = 0; x < s.tileSize && tx + x < s.width; ++x)
            std::memcpy(&tile[(static_cast<std::size_t>(y) * s.tileSize + x) * pixelBytes],
                        &s.data[(ty + y) * rowBytes + (tx + x) * pixelBytes], pixelBytes);
        // A tile is addressed by its top-left pixel; depth z and sample are both 0.
        TIFFWriteTile(tif, tile.data(), static_cast<std::uint32_t>(tx),
                      static_cast<std::uint32_t>(ty), 0, 0);
      }
    }
  } else if (s.planes) {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(s.rowsPerStrip));
    const std::size_t sampleBytes = static_cast<std::size_t>(s.bits / 8);
    // Plane p gathers sample p of each pixel. With three 8-bit samples, plane 1 takes byte x × 3 +
    // 1 of each row.
    for (int p = 0; p < s.samples; ++p) {
      for (int y = 0; y < s.height; ++y) {
        Bytes row;
        for (int x = 0; x < s.width; ++x) {
          auto at = s.data.begin() + static_cast<std::ptrdiff_t>(
                                         y * rowBytes + (static_cast<std::size_t>(x) * s.samples + p) * sampleBytes);
          row.insert(row.end(), at, at + static_cast<std::ptrdiff_t>(sampleBytes));
        }
        // Each plane's rows are sent in full, tagged with sample index p, before the next plane
        // starts.
        TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), static_cast<std::uint16_t>(p));
      }
    }
  } else {
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(s.rowsPerStrip));
    for (int y = 0; y < s.height; ++y) {
      Bytes row(s.data.begin() + y * rowBytes, s.data.begin() + (y + 1) * rowBytes);
      TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
    }
  }
  // TIFFClose writes the directory through MemWrite, so f.data holds the whole file only after
  // this call.
  TIFFClose(tif);
  return f.data;
}

Bytes WithTiffField(Bytes tiff, std::uint16_t tag, std::uint32_t value) {
  auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(tiff[at] | (tiff[at + 1] << 8)); };
  // The offset of the first directory is read as a little-endian 32-bit value from bytes 4 to 7.
  std::size_t ifd = tiff[4] | (tiff[5] << 8) | (tiff[6] << 16) | (std::size_t(tiff[7]) << 24);
  const int count = u16(ifd);
  for (int i = 0; i < count; ++i) {
    // Entries are 12 bytes each, after the directory's 2-byte count, so they start at ifd + 2, ifd
    // + 14 and so on.
    std::size_t entry = ifd + 2 + static_cast<std::size_t>(i) * 12;
    if (u16(entry) != tag) continue;
    // The value is written little-endian into the entry's value field at entry + 8. Every entry
    // with a matching tag is changed.
    const int bytes = u16(entry + 2) == 3 ? 2 : 4;  // SHORT or LONG, held in the entry
    for (int b = 0; b < bytes; ++b) tiff[entry + 8 + b] = static_cast<std::uint8_t>(value >> (8 * b));
  }
  return tiff;
}

std::size_t FindJpegMarker(const Bytes& jpeg, std::uint8_t code) {
  // The search starts at offset 2, just past the start-of-image marker, so 0 can only mean that
  // nothing was found. It checks every byte pair, including those inside entropy-coded data.
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xff && jpeg[i + 1] == code) return i;
  return 0;
}

Bytes WithPngCrcFixed(Bytes png, std::size_t chunkOffset) {
  const std::size_t length = (std::size_t(png[chunkOffset]) << 24) | (png[chunkOffset + 1] << 16) |
                             (png[chunkOffset + 2] << 8) | png[chunkOffset + 3];
  std::uint32_t crc = 0xffffffffu;
  // The CRC covers the 4-byte chunk type and the data, from chunkOffset + 4 up to chunkOffset + 8
  // + length. For IEND, whose length is 0, that is just the four type bytes.
  for (std::size_t i = chunkOffset + 4; i < chunkOffset + 8 + length; ++i) {
    crc ^= png[i];
    // This is the reflected CRC-32 used by PNG. 0u - (crc & 1) is all ones when the low bit is
    // set, so the polynomial is XORed in only then.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xffffffffu;
  const std::size_t at = chunkOffset + 8 + length;
  // The CRC is stored big-endian right after the chunk data.
  for (int b = 0; b < 4; ++b) png[at + b] = static_cast<std::uint8_t>(crc >> (24 - 8 * b));
  return png;
}

// An icon file with one image: directory, entry, and a bitmap whose header
// counts the colour rows and the mask rows together.
Bytes MakeIcoBitmap(const IcoFixture& s) {
  // The buffer is sized to the exact total of what is written. A 4-bit image with a 40-byte header
  // and 16 colours starts its XOR rows at byte 104.
  Bytes f(s.headerSize + s.palette.size() * 4 + s.xorRows.size() + s.andRows.size());
  ByteWriter w(f);
  w.u32le(s.headerSize);
  w.i32le(s.width);
  w.i32le(s.height * 2);  // XOR and AND rows
  w.u16le(1);             // planes
  w.u16le(static_cast<std::uint16_t>(s.bits));
  // The five fields above take 16 bytes. With a 40-byte header, 24 zero bytes follow.
  w.fill(0, s.headerSize - 16);  // compression, sizes, resolutions, colour counts, masks
  for (const Rgb& c : s.palette) w.bytes(Bytes{c.b, c.g, c.r, 0});
  w.bytes(s.xorRows);
  w.bytes(s.andRows);
  return f;
}

Bytes IcoOf(const std::vector<Bytes>& images) {
  // The header takes 6 bytes and each directory entry 16, with the images after them. Two images
  // of 40 and 50 bytes get offsets 38 and 78, in a file of 128 bytes.
  std::size_t size = 6 + 16 * images.size();
  for (const Bytes& i : images) size += i.size();
  Bytes f(size);
  ByteWriter w(f);
  w.u16le(0);  // reserved
  w.u16le(1);  // icon
  w.u16le(static_cast<std::uint16_t>(images.size()));
  std::size_t offset = 6 + 16 * images.size();
  for (const Bytes& i : images) {
    w.fill(0, 8);  // width, height, colours, reserved, planes, bits: not read
    w.u32le(static_cast<std::uint32_t>(i.size()));
    w.u32le(static_cast<std::uint32_t>(offset));
    offset += i.size();
  }
  for (const Bytes& i : images) w.bytes(i);
  return f;
}

Bytes MakeIco(const IcoFixture& s) { return IcoOf({MakeIcoBitmap(s)}); }

Bytes AlphaIco() {
  // With the default 2 × 2 size and 32 bits, each pixel is B, G, R, A, bottom row first. The
  // bottom row is blue and white at alpha 128; the top row is red and green at alpha 0. The mask
  // has two rows of 4 bytes, all clear.
  return MakeIco({.xorRows = {255, 0, 0, 255, 255, 255, 255, 128, 0, 0, 255, 255, 0, 255, 0, 0},
                  .andRows = Bytes(8, 0)});
}

Bytes PaletteMaskIco() {
  // Sixteen entries fill the 4-bit colour table. In each row byte the high nibble is the left
  // pixel, so the bottom row 0x31 gives blue, red and the top row 0x12 gives red, green. In the
  // top mask row, 0x40 sets the second bit from the top, which marks the right pixel transparent.
  std::vector<Rgb> palette(16, Rgb{});
  palette[1] = Rgb{255, 0, 0};
  palette[2] = Rgb{0, 255, 0};
  palette[3] = Rgb{0, 0, 255};
  // Four-bit rows (one byte, padded to four); mask rows likewise.
  return MakeIco({.bits = 4, .palette = palette,
                  .xorRows = {0x31, 0, 0, 0, 0x12, 0, 0, 0},
                  .andRows = {0x00, 0, 0, 0, 0x40, 0, 0, 0}});
}

}  // namespace lumadex::imaging::testing
