// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The sound options dialog's rules without its widgets: what it shows when
// it opens in either mode, which option shows the choose button, what a
// chosen file changes, and what OK writes (the header's flag in mode 1, the
// selected entries' sound in mode 2, each under its own lock).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "queue/records.h"
#include "queue/state.h"

namespace lumadex::config {

inline constexpr const char* kSoundNone = "(None)";
inline constexpr const char* kSoundExplanationDefault =
    "Choose a sound file, and the sound will play with each image change.  You may also select individual images "
    "in the queue and associate a different sound with one or more, or turn off this default for those files.  "
    "Sounds must be .WAV files.";
inline constexpr const char* kSoundExplanationSelected =
    "Choose a sound option for the selected images.  Sound files chosen with this dialog will only be used for the "
    "selected images.    Sounds must be .WAV files.";

enum SoundMode { kDefaultSoundMode = 1, kSelectedSoundMode = 2 };

struct SoundFormState {
  int mode = kDefaultSoundMode;
  int option = 0;             // 0 default sound, 1 none, 2 own sound
  bool chooseVisible = false;
  std::string defaultLabel;   // name label 0
  std::string ownLabel;       // name label 1 (mode 2)
  std::string chosenFile;     // full path, empty when none
  bool closeAtOnce = false;   // mode 2 with nothing selected
};

// The entry of the one selected row (mode 2), when it could be read.
struct SoundFormInputs {
  int mode = kDefaultSoundMode;
  std::string defaultSoundFile;
  Int16 defaultSoundOff = 0;
  bool severalSelected = false;
  bool anySelected = false;
  std::optional<queue::QueueEntry> firstEntry;
};

// The file name (without folder) of a path.
std::string SoundFileName(const std::string& path);

SoundFormState OpenSoundForm(const SoundFormInputs& in);
// Clicking an option.
void ChooseSoundOption(SoundFormState& s, int option);
// The chooser gave `chosen`. Nothing when it names no existing file; else
// the folder for the "SoundPath" setting (and in mode 1 the path is the new
// "DefaultSoundFile").
std::optional<std::string> ApplyChosenSound(SoundFormState& s, const std::string& chosen);

// OK in mode 2: every entry at `positions` gets the option and the chosen
// file; entries that cannot be read or written are left as they were.
void WriteSelectedSounds(const SoundFormState& s, queue::QueueState& q, const std::string& queuePath,
                         const std::vector<int>& positions);
// OK in mode 1: the header's DefaultSoundOff (1 when "Don't use a sound").
Int16 DefaultSoundOffAfterOk(const SoundFormState& s);

}  // namespace lumadex::config
