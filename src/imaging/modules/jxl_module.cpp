// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The JPEG XL codec module: its decoder behind the module entry table.
#include "imaging/codec_module.h"
#include "imaging/module_codecs.h"

namespace lumadex::imaging {
namespace {

constexpr DecoderFunctions kFunctions{
    codec::ReadJxlInfo,
    codec::DecodeJxl,
    nullptr,
};

constexpr CodecModuleTable kTable{kCodecModuleAbi, sizeof(CodecModuleTable), CodecLayoutKey(),
                                  "jxl", &kFunctions, nullptr};

}  // namespace
}  // namespace lumadex::imaging

LUMADEX_CODEC_MODULE(lumadex::imaging::kTable)
