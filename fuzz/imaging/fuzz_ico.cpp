// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libFuzzer target for the icon reader.
#include "fuzz/imaging/fuzz_decoder.h"
#include "imaging/ico.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumadex::imaging;
  return FuzzDecoder(IcoContentDecoders()[0], data, size);
}
