// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/image_sound.h"

#include "common/text.h"

namespace lumadex::saver {

std::string entrySound(Int16 soundChoice, std::string_view soundFile, Int16 defaultSoundOff,
                       std::string_view defaultSoundFile) {
  // A default choice whose queue has its default sound switched off falls to the next line; it is
  // not kSoundOwn there, so it gets no sound.
  if (soundChoice == kSoundDefault && !isSet(defaultSoundOff)) return std::string(defaultSoundFile);
  return soundChoice == kSoundOwn ? trimBlanks(soundFile) : std::string();
}

std::string soundToPlay(Int16 soundChoice, std::string_view soundFile, Int16 defaultSoundOff,
                        std::string_view defaultSoundFile, Int16 paintTarget) {
  // Preview targets return before any entry data is looked at.
  if (paintTarget != 1) return {};
  return entrySound(soundChoice, soundFile, defaultSoundOff, defaultSoundFile);
}

}  // namespace lumadex::saver
