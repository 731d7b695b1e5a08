// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libFuzzer target for the PNG decoder. Each input is decoded twice: as it
// is, and with the CRC of every whole chunk made right, so that mutations
// reach past libpng's checksum test into the chunk and image data code.
#include <vector>

#include "fuzz/imaging/fuzz_decoder.h"
#include "imaging/png.h"

namespace {

std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

std::vector<std::uint8_t> WithCrcsFixed(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> b(data, data + size);
  std::size_t at = 8;  // after the signature
  while (at + 12 <= b.size()) {
    std::size_t length = (std::size_t(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
    if (length > b.size() - at - 12) break;
    std::uint32_t crc = Crc(&b[at + 4], length + 4);
    for (int i = 0; i < 4; ++i) b[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumadex::imaging;
  static const ContentDecoder kDecoder{"png", ProbePng, ReadPngInfo, DecodePng};
  FuzzDecoder(kDecoder, data, size);
  std::vector<std::uint8_t> fixed = WithCrcsFixed(data, size);
  return FuzzDecoder(kDecoder, fixed.data(), fixed.size());
}
