// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// libFuzzer target for decoding by content: the probes in order, then the
// decoder they pick.
#include "fuzz/imaging/fuzz_decoder.h"

namespace {
bool AnyProbe(std::span<const std::uint8_t>) { return true; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumadex::imaging;
  static const ContentDecoder kByContent{"content", AnyProbe, ReadInfoByContent, DecodeByContent};
  return FuzzDecoder(kByContent, data, size);
}
