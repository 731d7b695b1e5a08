// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libFuzzer target for the WebP decoder over its library.
#include "fuzz/imaging/fuzz_decoder.h"
#include "imaging/webp.h"
#include "imaging/module_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumadex::imaging;
  static const ContentDecoder kDecoder{"webp", ProbeWebp, codec::ReadWebpInfo, codec::DecodeWebp};
  return FuzzDecoder(kDecoder, data, size);
}
