// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Which wave file plays when a picture is shown.
#pragma once

#include <string>
#include <string_view>

#include "common/numeric.h"

namespace lumadex::saver {

// Values of an entry's sound choice.
inline constexpr Int16 kSoundDefault = 0;
inline constexpr Int16 kSoundNone = 1;
inline constexpr Int16 kSoundOwn = 2;

// The sound an entry calls for. With the default choice and the queue's
// default sound on, the default sound file; otherwise the entry's own file
// (its blanks trimmed) when the choice is "own", and none for any other
// choice. Empty means no sound.
std::string entrySound(Int16 soundChoice, std::string_view soundFile, Int16 defaultSoundOff,
                       std::string_view defaultSoundFile);

// The sound to play as the picture is painted: the entry's sound on the full
// screen (paint target 1); the previews stay silent. Empty means none.
std::string soundToPlay(Int16 soundChoice, std::string_view soundFile, Int16 defaultSoundOff,
                        std::string_view defaultSoundFile, Int16 paintTarget);

}  // namespace lumadex::saver
