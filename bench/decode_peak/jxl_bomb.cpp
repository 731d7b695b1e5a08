// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// lumadex-jxl-bomb WIDTH HEIGHT OUT.jxl: a flat grey JPEG XL picture of
// WIDTH x HEIGHT whose only frame is encoded 8 times smaller and upsampled
// by the decoder: a real picture of a few kilobytes.
#include <jxl/encode.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: lumadex-jxl-bomb WIDTH HEIGHT OUT.jxl\n");
    return 2;
  }
  const auto width = static_cast<std::uint32_t>(std::atoi(argv[1]));
  const auto height = static_cast<std::uint32_t>(std::atoi(argv[2]));
  constexpr std::uint32_t kFactor = 8;
  JxlEncoder* enc = JxlEncoderCreate(nullptr);
  JxlBasicInfo info;
  JxlEncoderInitBasicInfo(&info);
  info.xsize = width;
  info.ysize = height;
  info.bits_per_sample = 8;
  info.num_color_channels = 3;
  JxlColorEncoding colour;
  JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
  JxlEncoderFrameSettings* fs = JxlEncoderFrameSettingsCreate(enc, nullptr);
  // Each side is rounded up so that 8 times the small frame covers the whole picture: a width of
  // 1000 gives 125 columns, and a width of 1001 gives 126.
  const std::size_t w = (width + kFactor - 1) / kFactor, h = (height + kFactor - 1) / kFactor;
  // Every channel of every small pixel is 0x80. That makes the frame flat grey, with 3 bytes per
  // pixel to match the 3-channel, 8-bit format below.
  std::vector<std::uint8_t> flat(w * h * 3, 0x80);
  const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  // The resampling factor and the "already downsampled" flag must be set before the frame is
  // added. They make libjxl take the small w x h buffer as the frame for the full-size picture.
  // Any refusal stops the program before anything is written.
  if (JxlEncoderSetBasicInfo(enc, &info) != JXL_ENC_SUCCESS || JxlEncoderSetColorEncoding(enc, &colour) != JXL_ENC_SUCCESS ||
      JxlEncoderFrameSettingsSetOption(fs, JXL_ENC_FRAME_SETTING_RESAMPLING, kFactor) != JXL_ENC_SUCCESS ||
      JxlEncoderFrameSettingsSetOption(fs, JXL_ENC_FRAME_SETTING_ALREADY_DOWNSAMPLED, 1) != JXL_ENC_SUCCESS ||
      JxlEncoderAddImageFrame(fs, &format, flat.data(), flat.size()) != JXL_ENC_SUCCESS) {
    std::fprintf(stderr, "lumadex-jxl-bomb: libjxl refused the picture\n");
    return 1;
  }
  // Closing the input lets the output loop below finish the codestream instead of waiting for more
  // frames.
  JxlEncoderCloseInput(enc);
  std::vector<std::uint8_t> out(1 << 16);
  std::uint8_t* next = out.data();
  std::size_t avail = out.size();
  JxlEncoderStatus st;
  // The buffer starts at 64 KiB and doubles each time the encoder asks for room. The count of
  // bytes already written is kept because resizing may move the data, so next is rebuilt from the
  // new start.
  while ((st = JxlEncoderProcessOutput(enc, &next, &avail)) == JXL_ENC_NEED_MORE_OUTPUT) {
    const std::size_t used = static_cast<std::size_t>(next - out.data());
    out.resize(out.size() * 2);
    next = out.data() + used;
    avail = out.size() - used;
  }
  JxlEncoderDestroy(enc);
  if (st != JXL_ENC_SUCCESS) return 1;
  FILE* f = std::fopen(argv[3], "wb");
  const std::size_t n = static_cast<std::size_t>(next - out.data());
  // The result is false when the file could not be opened or fewer than n bytes were written.
  const bool ok = f && std::fwrite(out.data(), 1, n, f) == n;
  if (f) std::fclose(f);
  return ok ? 0 : 1;
}
