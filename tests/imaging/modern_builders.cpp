// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/modern_builders.h"

#include <avif/avif.h>
#include <jxl/encode.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "imaging/grey_box.h"
#include "imaging/lib_builders.h"
#include "imaging/library_rows.h"
#include "imaging/orientation.h"

namespace lumadex::imaging::testing {
namespace {

// Rounds an 8-bit level to the range of bits. At 8 bits it returns v unchanged, because the 127
// added is less than 255. At 10 bits 128 gives (128 * 1023 + 127) / 255 = 514.
std::uint16_t Scale(int v8, int bits) { return static_cast<std::uint16_t>((v8 * ((1 << bits) - 1) + 127) / 255); }

// Frame n of the fixture: later frames are the first one inverted.
std::vector<Rgba16> FramePixels(const ModernFixture& s, int n) {
  // Inverts the colour channels against the largest sample and keeps alpha. At 8 bits a red of 20
  // becomes 235.
  std::vector<Rgba16> px = s.pixels;
  if (n == 0) return px;
  const std::uint16_t max = static_cast<std::uint16_t>((1 << s.bits) - 1);
  for (Rgba16& p : px) p = {static_cast<std::uint16_t>(max - p.r), static_cast<std::uint16_t>(max - p.g),
                            static_cast<std::uint16_t>(max - p.b), p.a};
  return px;
}

// Narrows each sample with a cast. Grey copies r into g and b, and without alpha the fourth byte
// is 255.
std::vector<std::uint8_t> Rgba8(const ModernFixture& s, int frame) {
  std::vector<std::uint8_t> out;
  for (const Rgba16& p : FramePixels(s, frame)) {
    const std::uint8_t r = static_cast<std::uint8_t>(p.r);
    out.insert(out.end(), {r, static_cast<std::uint8_t>(s.grey ? p.r : p.g),
                           static_cast<std::uint8_t>(s.grey ? p.r : p.b),
                           static_cast<std::uint8_t>(s.alpha ? p.a : 255)});
  }
  return out;
}

// Turns a failed library step into a runtime_error named after that step, which ends the fixture
// build at that step.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// ---- WebP ----

Bytes WebpPicture(const ModernFixture& s) {
  // The stride is width * 4 for interleaved RGBA. The lossy path uses quality 90.
  std::vector<std::uint8_t> rgba = Rgba8(s, 0);
  std::uint8_t* out = nullptr;
  std::size_t n = s.lossless
                      ? WebPEncodeLosslessRGBA(rgba.data(), s.width, s.height, s.width * 4, &out)
                      : WebPEncodeRGBA(rgba.data(), s.width, s.height, s.width * 4, 90, &out);
  Check(n > 0, "WebP encode");
  // The output buffer belongs to libwebp, so it is copied out before WebPFree.
  Bytes b(out, out + n);
  WebPFree(out);
  return b;
}

// Frame f starts at f * 100 ms. The closing add with a null picture sets the end time, so the last
// frame also lasts 100 ms. exact keeps the colour under transparent pixels, which a lossless round
// trip is checked against.
Bytes WebpAnimation(const ModernFixture& s) {
  WebPAnimEncoderOptions opt;
  Check(WebPAnimEncoderOptionsInit(&opt), "WebP anim options");
  WebPAnimEncoder* enc = WebPAnimEncoderNew(s.width, s.height, &opt);
  Check(enc, "WebP anim encoder");
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  config.exact = 1;
  for (int f = 0; f < s.frames; ++f) {
    std::vector<std::uint8_t> rgba = Rgba8(s, f);
    WebPPicture pic;
    WebPPictureInit(&pic);
    pic.use_argb = 1;
    pic.width = s.width;
    pic.height = s.height;
    WebPPictureImportRGBA(&pic, rgba.data(), s.width * 4);
    Check(WebPAnimEncoderAdd(enc, &pic, f * 100, &config), "WebP anim add");
    WebPPictureFree(&pic);
  }
  WebPAnimEncoderAdd(enc, nullptr, s.frames * 100, nullptr);
  WebPData data;
  WebPDataInit(&data);
  Check(WebPAnimEncoderAssemble(enc, &data), "WebP anim assemble");
  Bytes b(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(enc);
  return b;
}

}  // namespace

std::vector<Rgba16> TestPattern(int width, int height, int bits, bool alpha, bool grey) {
  std::vector<Rgba16> px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Each channel is its own linear mix of x and y taken mod 256, so neighbouring pixels and
      // channels differ.
      const int r = (x * 67 + y * 13 + 20) % 256, g = (y * 91 + x * 7 + 40) % 256, b = (x * 29 + y * 53 + 90) % 256;
      int a = 255;
      // Row 0 carries transparency: the first pixel has alpha 0 and the rest alpha 128.
      if (alpha && y == 0) a = x == 0 ? 0 : 128;
      // Deep samples get low bits that the rounding to 8 bits must honour.
      const int extra = bits > 8 ? (x + y) % (1 << (bits - 8)) : 0;
      auto deep = [&](int v) { return static_cast<std::uint16_t>(std::min((1 << bits) - 1, Scale(v, bits) + extra)); };
      px.push_back({deep(r), grey ? deep(r) : deep(g), grey ? deep(r) : deep(b), Scale(a, bits)});
    }
  return px;
}

Bytes MakeWebp(const ModernFixture& s) {
  Bytes bitstream = s.frames > 1 ? WebpAnimation(s) : WebpPicture(s);
  // Without orientation or profile the encoder's file is returned as is. Otherwise the mux adds
  // the chunks.
  if (s.orientation == 1 && s.icc.empty()) return bitstream;
  WebPData in{bitstream.data(), bitstream.size()};
  // The 1 asks the mux to copy the bitstream, which the local bitstream vector requires because it
  // is destroyed when MakeWebp returns.
  WebPMux* mux = WebPMuxCreate(&in, 1);
  Check(mux, "WebP mux");
  Bytes exif;
  if (s.orientation != 1) {
    exif = ExifApp1(s.orientation);
    // Drops the six bytes ExifApp1 puts before the TIFF header.
    exif.erase(exif.begin(), exif.begin() + 6);  // the chunk holds the TIFF part alone
    WebPData chunk{exif.data(), exif.size()};
    Check(WebPMuxSetChunk(mux, "EXIF", &chunk, 1) == WEBP_MUX_OK, "WebP EXIF");
  }
  if (!s.icc.empty()) {
    WebPData chunk{s.icc.data(), s.icc.size()};
    Check(WebPMuxSetChunk(mux, "ICCP", &chunk, 1) == WEBP_MUX_OK, "WebP ICCP");
  }
  WebPData out;
  WebPDataInit(&out);
  Check(WebPMuxAssemble(mux, &out) == WEBP_MUX_OK, "WebP assemble");
  Bytes b(out.bytes, out.bytes + out.size);
  WebPDataClear(&out);
  WebPMuxDelete(mux);
  return b;
}

// ---- AVIF ----

namespace {

// The irot/imir pair for an orientation: the inverse of the decoder's table.
void SetTransform(avifImage* img, int orientation) {
  for (int turns = 0; turns < 4; ++turns)
    for (int mirror = -1; mirror <= 1; ++mirror)
      if (OrientationOfIrotImir(turns, mirror) == orientation) {
        if (turns) {
          img->transformFlags |= AVIF_TRANSFORM_IROT;
          img->irot.angle = static_cast<std::uint8_t>(turns);
        }
        if (mirror >= 0) {
          img->transformFlags |= AVIF_TRANSFORM_IMIR;
          img->imir.mode = static_cast<std::uint8_t>(mirror);
        }
        return;
      }
}

avifImage* AvifFrame(const ModernFixture& s, int frame) {
  avifImage* img = avifImageCreate(static_cast<std::uint32_t>(s.width), static_cast<std::uint32_t>(s.height),
                                   static_cast<std::uint32_t>(s.bits),
                                   s.grey ? AVIF_PIXEL_FORMAT_YUV400 : AVIF_PIXEL_FORMAT_YUV444);
  // Full range with the identity matrix stores RGB in the planes unchanged. Grey uses a single
  // plane, where BT601 decides what counts as luma.
  img->yuvRange = AVIF_RANGE_FULL;
  img->matrixCoefficients = s.grey ? AVIF_MATRIX_COEFFICIENTS_BT601 : AVIF_MATRIX_COEFFICIENTS_IDENTITY;
  SetTransform(img, s.orientation);
  if (!s.icc.empty()) avifImageSetProfileICC(img, s.icc.data(), s.icc.size());
  avifRGBImage rgb;
  avifRGBImageSetDefaults(&rgb, img);
  rgb.format = AVIF_RGB_FORMAT_RGBA;
  rgb.depth = static_cast<std::uint32_t>(s.bits);
  avifRGBImageAllocatePixels(&rgb);
  const std::vector<Rgba16> px = FramePixels(s, frame);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const Rgba16& p = px[static_cast<std::size_t>(y * s.width + x)];
      const std::uint16_t v[4] = {p.r, s.grey ? p.r : p.g, s.grey ? p.r : p.b,
                                  static_cast<std::uint16_t>(s.alpha ? p.a : (1 << s.bits) - 1)};
      // Rows are rowBytes apart, which may exceed width * 4 samples.
      std::uint8_t* at = rgb.pixels + rgb.rowBytes * static_cast<std::size_t>(y);
      for (int c = 0; c < 4; ++c) {
        // At 8 bits a sample is one byte. Deeper samples take two bytes in host order.
        if (s.bits == 8) at[x * 4 + c] = static_cast<std::uint8_t>(v[c]);
        else std::memcpy(at + (x * 4 + c) * 2, &v[c], 2);
      }
    }
  // The alpha plane must exist before the conversion, or the RGB alpha has nowhere to go.
  if (s.alpha) avifImageAllocatePlanes(img, AVIF_PLANES_A);
  Check(avifImageRGBToYUV(img, &rgb) == AVIF_RESULT_OK, "AVIF RGB to YUV");
  avifRGBImageFreePixels(&rgb);
  // The caller owns the returned image and destroys it.
  return img;
}

}  // namespace

Bytes MakeAvif(const ModernFixture& s) {
  avifEncoder* enc = avifEncoderCreate();
  // Fastest speed on one thread.
  enc->speed = 10;
  enc->maxThreads = 1;
  if (s.lossless) {
    enc->minQuantizer = enc->maxQuantizer = AVIF_QUANTIZER_LOSSLESS;
    enc->minQuantizerAlpha = enc->maxQuantizerAlpha = AVIF_QUANTIZER_LOSSLESS;
  }
  std::vector<avifImage*> frames;
  for (int f = 0; f < s.frames; ++f) frames.push_back(AvifFrame(s, f));
  // A lone frame is added as a still image. Several frames form a sequence, each lasting one unit
  // of the timescale.
  const avifAddImageFlags flags = s.frames > 1 ? AVIF_ADD_IMAGE_FLAG_NONE : AVIF_ADD_IMAGE_FLAG_SINGLE;
  for (avifImage* f : frames) Check(avifEncoderAddImage(enc, f, 1, flags) == AVIF_RESULT_OK, "AVIF add");
  avifRWData out = AVIF_DATA_EMPTY;
  Check(avifEncoderFinish(enc, &out) == AVIF_RESULT_OK, "AVIF finish");
  Bytes b(out.data, out.data + out.size);
  avifRWDataFree(&out);
  // The frames are freed only after avifEncoderFinish has produced the output.
  for (avifImage* f : frames) avifImageDestroy(f);
  avifEncoderDestroy(enc);
  return b;
}

// ---- HEIF ----

namespace {

// Appends each chunk the writer hands over to the Bytes passed as userdata.
heif_error WriteBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<Bytes*>(userdata);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

}  // namespace

// Encodes s.pixels only, so animation settings give a single still picture.
Bytes MakeHeif(const ModernFixture& s, bool withThumbnail) {
  heif_context* ctx = heif_context_alloc();
  heif_encoder* enc = nullptr;
  Check(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc).code == heif_error_Ok, "HEIF encoder");
  heif_encoder_set_lossy_quality(enc, 95);
  const bool deep = s.bits > 8;
  // Deep samples use little-endian 16-bit interleaved layouts, matching the byte order written
  // below.
  const heif_chroma chroma = deep ? (s.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                  : (s.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* img = nullptr;
  Check(heif_image_create(s.width, s.height, heif_colorspace_RGB, chroma, &img).code == heif_error_Ok, "HEIF image");
  Check(heif_image_add_plane(img, heif_channel_interleaved, s.width, s.height, s.bits).code == heif_error_Ok,
        "HEIF plane");
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(img, heif_channel_interleaved, &stride);
  const int channels = s.alpha ? 4 : 3;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const Rgba16& p = s.pixels[static_cast<std::size_t>(y * s.width + x)];
      const std::uint16_t v[4] = {p.r, p.g, p.b, p.a};
      // Rows are stride bytes apart, as libheif reports.
      std::uint8_t* at = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
      for (int c = 0; c < channels; ++c) {
        if (!deep) {
          at[x * channels + c] = static_cast<std::uint8_t>(v[c]);
        } else {
          // Low byte first, for the _LE chroma chosen above.
          at[(x * channels + c) * 2] = static_cast<std::uint8_t>(v[c] & 0xff);
          at[(x * channels + c) * 2 + 1] = static_cast<std::uint8_t>(v[c] >> 8);
        }
      }
    }
  if (!s.icc.empty()) heif_image_set_raw_color_profile(img, "prof", s.icc.data(), s.icc.size());
  heif_image_handle* handle = nullptr;
  Check(heif_context_encode_image(ctx, img, enc, nullptr, &handle).code == heif_error_Ok, "HEIF encode");
  // Adds a thumbnail bounded to 8 pixels, linked to the main image's handle.
  if (withThumbnail) {
    heif_image_handle* thumb = nullptr;
    Check(heif_context_encode_thumbnail(ctx, img, handle, enc, nullptr, 8, &thumb).code == heif_error_Ok,
          "HEIF thumbnail");
    heif_image_handle_release(thumb);
  }
  Bytes out;
  heif_writer writer{1, WriteBytes};
  Check(heif_context_write(ctx, &writer, &out).code == heif_error_Ok, "HEIF write");
  heif_image_handle_release(handle);
  heif_image_release(img);
  heif_encoder_release(enc);
  heif_context_free(ctx);
  return out;
}

// ---- JPEG XL ----

Bytes MakeJxl(const ModernFixture& s) {
  JxlEncoder* enc = JxlEncoderCreate(nullptr);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(s.width);
  info.ysize = static_cast<std::uint32_t>(s.height);
  info.bits_per_sample = static_cast<std::uint32_t>(s.bits);
  info.num_color_channels = s.grey ? 1 : 3;
  info.alpha_bits = s.alpha ? static_cast<std::uint32_t>(s.bits) : 0;
  info.num_extra_channels = s.alpha ? 1 : 0;
  // Lossless coding needs the original profile kept. Lossy coding may work in the encoder's own
  // colour space.
  info.uses_original_profile = s.lossless ? JXL_TRUE : JXL_FALSE;
  info.orientation = static_cast<JxlOrientation>(s.orientation);
  if (s.frames > 1) {
    info.have_animation = JXL_TRUE;
    // Ten ticks per second with a duration of 1 tick gives 100 ms per frame.
    info.animation.tps_numerator = 10;
    info.animation.tps_denominator = 1;
  }
  Check(JxlEncoderSetBasicInfo(enc, &info) == JXL_ENC_SUCCESS, "JXL basic info");
  if (!s.icc.empty()) {
    Check(JxlEncoderSetICCProfile(enc, s.icc.data(), s.icc.size()) == JXL_ENC_SUCCESS, "JXL ICC");
  } else {
    JxlColorEncoding c;
    JxlColorEncodingSetToSRGB(&c, s.grey ? JXL_TRUE : JXL_FALSE);
    Check(JxlEncoderSetColorEncoding(enc, &c) == JXL_ENC_SUCCESS, "JXL colour");
  }
  JxlEncoderFrameSettings* fs = JxlEncoderFrameSettingsCreate(enc, nullptr);
  if (s.lossless) JxlEncoderSetFrameLossless(fs, JXL_TRUE);
  JxlEncoderFrameSettingsSetOption(fs, JXL_ENC_FRAME_SETTING_EFFORT, 3);
  const std::uint32_t channels = (s.grey ? 1 : 3) + (s.alpha ? 1 : 0);
  const bool deep = s.bits > 8;
  JxlPixelFormat format{channels, deep ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  for (int f = 0; f < s.frames; ++f) {
    if (s.frames > 1) {
      JxlFrameHeader fh;
      JxlEncoderInitFrameHeader(&fh);
      fh.duration = 1;
      JxlEncoderSetFrameHeader(fs, &fh);
    }
    std::vector<std::uint8_t> buf;
    const std::uint32_t max = (1u << s.bits) - 1;
    for (const Rgba16& p : FramePixels(s, f)) {
      std::vector<std::uint16_t> v{p.r};
      if (!s.grey) v.insert(v.end(), {p.g, p.b});
      if (s.alpha) v.push_back(p.a);
      for (std::uint16_t x : v) {
        if (!deep) {
          buf.push_back(static_cast<std::uint8_t>(x));
        } else {
          // 16-bit input spans the full range whatever the stored depth.
          const auto full = static_cast<std::uint16_t>((x * 65535u + max / 2) / max);
          buf.insert(buf.end(), {0, 0});
          std::memcpy(buf.data() + buf.size() - 2, &full, 2);
        }
      }
    }
    Check(JxlEncoderAddImageFrame(fs, &format, buf.data(), buf.size()) == JXL_ENC_SUCCESS, "JXL frame");
  }
  JxlEncoderCloseInput(enc);
  // Output grows by doubling until the encoder stops asking for more. The written length is saved
  // before each resize, because resize may move the buffer.
  Bytes out(4096);
  std::uint8_t* next = out.data();
  std::size_t avail = out.size();
  for (;;) {
    JxlEncoderStatus st = JxlEncoderProcessOutput(enc, &next, &avail);
    if (st != JXL_ENC_NEED_MORE_OUTPUT) {
      Check(st == JXL_ENC_SUCCESS, "JXL output");
      break;
    }
    const std::size_t used = static_cast<std::size_t>(next - out.data());
    out.resize(out.size() * 2);
    next = out.data() + used;
    avail = out.size() - used;
  }
  // Trims the buffer to the bytes actually written.
  out.resize(static_cast<std::size_t>(next - out.data()));
  JxlEncoderDestroy(enc);
  return out;
}

Bytes MakeJxlUpsampled(int width, int height, int factor) {
  JxlEncoder* enc = JxlEncoderCreate(nullptr);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = static_cast<std::uint32_t>(width);
  info.ysize = static_cast<std::uint32_t>(height);
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  info.uses_original_profile = JXL_FALSE;
  Check(JxlEncoderSetBasicInfo(enc, &info) == JXL_ENC_SUCCESS, "JXL basic info");
  JxlColorEncoding c;
  JxlColorEncodingSetToSRGB(&c, JXL_FALSE);
  Check(JxlEncoderSetColorEncoding(enc, &c) == JXL_ENC_SUCCESS, "JXL colour");
  JxlEncoderFrameSettings* fs = JxlEncoderFrameSettingsCreate(enc, nullptr);
  JxlEncoderFrameSettingsSetOption(fs, JXL_ENC_FRAME_SETTING_EFFORT, 3);
  Check(JxlEncoderFrameSettingsSetOption(fs, JXL_ENC_FRAME_SETTING_RESAMPLING, factor) == JXL_ENC_SUCCESS,
        "JXL resampling");
  Check(JxlEncoderFrameSettingsSetOption(fs, JXL_ENC_FRAME_SETTING_ALREADY_DOWNSAMPLED, 1) == JXL_ENC_SUCCESS,
        "JXL already downsampled");
  // The pixels supplied are the downsampled picture, rounded up: 10 wide at factor 4 gives 3.
  const std::size_t w = static_cast<std::size_t>((width + factor - 1) / factor);
  const std::size_t h = static_cast<std::size_t>((height + factor - 1) / factor);
  // Flat mid-grey, so the content does not matter, only the declared size and resampling.
  std::vector<std::uint8_t> flat(w * h * 3, 0x80);
  JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  Check(JxlEncoderAddImageFrame(fs, &format, flat.data(), flat.size()) == JXL_ENC_SUCCESS, "JXL frame");
  JxlEncoderCloseInput(enc);
  Bytes out(4096);
  std::uint8_t* next = out.data();
  std::size_t avail = out.size();
  for (;;) {
    JxlEncoderStatus st = JxlEncoderProcessOutput(enc, &next, &avail);
    if (st != JXL_ENC_NEED_MORE_OUTPUT) {
      Check(st == JXL_ENC_SUCCESS, "JXL output");
      break;
    }
    const std::size_t used = static_cast<std::size_t>(next - out.data());
    out.resize(out.size() * 2);
    next = out.data() + used;
    avail = out.size() - used;
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
  JxlEncoderDestroy(enc);
  return out;
}

Bytes WithIspe(Bytes file, std::uint32_t width, std::uint32_t height) {
  // 'ispe', then version and flags (4 bytes), then the width and height.
  const std::uint8_t tag[] = {'i', 's', 'p', 'e'};
  // Rewrites every match of the four letters, wherever it falls. The bound keeps the height's last
  // byte, at + 15, inside the file.
  for (std::size_t at = 0; at + 16 <= file.size(); ++at) {
    if (!std::equal(tag, tag + 4, file.begin() + static_cast<long>(at))) continue;
    for (int i = 0; i < 4; ++i) {
      // Big-endian, most significant byte first.
      file[at + 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
      file[at + 12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
  }
  return file;
}

// Rounded to the nearest 8-bit level, worked out apart from the decoder's
// own reduction.
std::uint8_t Nearest8(std::uint16_t v, int bits) {
  // At 10 bits, 514 gives 514 * 255 / 1023 = 128.1, which rounds to 128.
  return static_cast<std::uint8_t>(std::lround(v * 255.0 / ((1 << bits) - 1)));
}

// Builds the expected first frame: samples rounded to 8 bits, blended over the grey box when there
// is alpha, then turned upright by the fixture's orientation.
Image ExpectedPicture(const ModernFixture& s) {
  Image img;
  img.width = s.width;
  img.height = s.height;
  img.pixels.resize(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 4);
  for (std::size_t i = 0; i < s.pixels.size(); ++i) {
    const Rgba16& p = s.pixels[i];
    Rgb c{Nearest8(p.r, s.bits), Nearest8(s.grey ? p.r : p.g, s.bits), Nearest8(s.grey ? p.r : p.b, s.bits)};
    if (s.alpha) c = OverGreyBox(c, Nearest8(p.a, s.bits));
    PutPixel(img.pixels.data() + i * 4, c);
  }
  return OrientUpright(std::move(img), s.orientation).value();
}

namespace {
// The first call only asks for the size, the second fills the buffer. The profile is closed here,
// so the function takes ownership of p.
Bytes SavedProfile(cmsHPROFILE p) {
  cmsUInt32Number n = 0;
  cmsSaveProfileToMem(p, nullptr, &n);
  Bytes b(n);
  cmsSaveProfileToMem(p, b.data(), &n);
  cmsCloseProfile(p);
  return b;
}

}  // namespace

// Adobe RGB (1998): D65, its own primaries, gamma 563/256.
Bytes AdobeRgbProfile() {
  // 563 / 256 is a gamma of about 2.2.
  const cmsCIExyY d65{0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE prim{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
  cmsToneCurve* g = cmsBuildGamma(nullptr, 563.0 / 256.0);
  cmsToneCurve* curves[3] = {g, g, g};
  cmsHPROFILE p = cmsCreateRGBProfile(&d65, &prim, curves);
  cmsFreeToneCurve(g);
  return SavedProfile(p);
}

// Display P3: D65, the P3 primaries, the sRGB curve.
Bytes DisplayP3Profile() {
  const cmsCIExyY d65{0.3127, 0.3290, 1};
  const cmsCIExyYTRIPLE prim{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
  // lcms parametric type 4 takes the gamma, a, b, c and the threshold d: a power curve above d and
  // a linear slope c below it.
  const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* c = cmsBuildParametricToneCurve(nullptr, 4, srgb);
  cmsToneCurve* curves[3] = {c, c, c};
  cmsHPROFILE p = cmsCreateRGBProfile(&d65, &prim, curves);
  cmsFreeToneCurve(c);
  return SavedProfile(p);
}

}  // namespace lumadex::imaging::testing
