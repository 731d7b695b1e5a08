// SPDX-License-Identifier: GPL-3.0-or-later
//
// A WebP module as a build of another version would make it: its table
// names another ABI. The loader must refuse it before calling anything.
#include "imaging/codec_module.h"

namespace {

constexpr lumadex::imaging::CodecModuleTable kTable{lumadex::imaging::kCodecModuleAbi + 1,
                                                    sizeof(lumadex::imaging::CodecModuleTable),
                                                    lumadex::imaging::CodecLayoutKey(),
                                                    "webp", nullptr, nullptr};

}  // namespace

LUMADEX_CODEC_MODULE(kTable)
