// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The entry table of a codec module: a shared object that the program opens
// with dlopen the first time a picture needs it, so that the heavy format
// libraries (libtiff, libwebp, libavif, libheif, libjxl, lcms2) are loaded
// only by a process that shows such a picture.
//
// A module exports one C function, kCodecModuleEntry, returning its table.
// Modules are built and installed together with the program; the table
// carries the program's own decoder types, so it is accepted only when its
// ABI number, its size and the layout key of those types all match the
// program's. Anything else is a broken module, and its pictures read as
// pictures no decoder here takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/color_profile.h"
#include "imaging/image.h"
#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// Raised whenever the table below or a type crossing it changes meaning.
inline constexpr std::uint32_t kCodecModuleAbi = 1;

// The name of the function every module exports.
inline constexpr const char* kCodecModuleEntry = "lumadex_codec_module_entry";

// A decoder module's functions, with the contract of the matching
// functions in tiff.h, webp.h, avif.h, heif.h and jxl.h.
struct DecoderFunctions {
  InfoResult (*info)(std::span<const std::uint8_t> data, const Limits& limits);
  DecodeResult (*decode)(std::span<const std::uint8_t> data, const Limits& limits,
                         const DecodeProgress& progress);
  // Writes the picture as a file of the module's format; null when the
  // module writes none.
  bool (*writeFile)(const Image& img, const char* path);
};

// The colour module's functions over plain bytes: B, G, R, A pixels, 8 bits
// a sample, alpha kept. A conversion is an opaque handle.
struct ColourFunctions {
  // A conversion to sRGB, or null when the description cannot be read, is
  // not an RGB one, or gives sRGB's colours anyway.
  void* (*fromIcc)(const std::uint8_t* icc, std::size_t size);
  void* (*fromGamma)(double fileGamma, const Chromaticities* c);
  void (*apply)(const void* conversion, std::uint8_t* bgra, std::size_t bytes);
  void (*release)(void* conversion);
  // One-off conversions; false with the pixels untouched when not done.
  bool (*convertIcc)(std::uint8_t* bgra, std::size_t bytes, const std::uint8_t* icc,
                     std::size_t size);
  bool (*convertCoded)(std::uint8_t* bgra, std::size_t bytes, int primaries, int transfer);
};

struct CodecModuleTable {
  std::uint32_t abi;     // kCodecModuleAbi of the build that made the module
  std::uint32_t size;    // sizeof(CodecModuleTable) there
  std::uint64_t layout;  // CodecLayoutKey() there
  const char* name;      // "tiff", "webp", "avif", "heif", "jxl" or "colour"
  const DecoderFunctions* decoder;  // null in the colour module
  const ColourFunctions* colour;    // null in the decoder modules
};

// The sizes of the types that cross the table, and the compiler and
// standard library that laid them out: a module built against other
// headers gives another key.
constexpr std::uint64_t CodecLayoutKey() {
  std::uint64_t key = sizeof(Image);
  key = key * 131 + sizeof(Limits);
  key = key * 131 + sizeof(DecodeProgress);
  key = key * 131 + sizeof(DecodeResult);
  key = key * 131 + sizeof(InfoResult);
  key = key * 131 + sizeof(Chromaticities);
  key = key * 131 + __GNUC__;
#ifdef _GLIBCXX_USE_CXX11_ABI
  key = key * 131 + _GLIBCXX_USE_CXX11_ABI;
#endif
  return key;
}

using CodecModuleEntryFunction = const CodecModuleTable* (*)();

}  // namespace lumadex::imaging

// Defines a module's entry function returning `table`.
#define LUMADEX_CODEC_MODULE(table)                                                    \
  extern "C" __attribute__((visibility("default"))) const ::lumadex::imaging::CodecModuleTable* \
  lumadex_codec_module_entry() {                                                       \
    return &(table);                                                                   \
  }
