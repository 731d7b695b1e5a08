// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/sound_options.h"

#include "common/text.h"
#include "queue/paths.h"
#include "queue/record_io.h"

namespace lumadex::config {

// Takes everything after the last '/'. A path with no slash is returned whole, and "/a/b.wav"
// gives "b.wav".
std::string SoundFileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

SoundFormState OpenSoundForm(const SoundFormInputs& in) {
  SoundFormState s;
  s.mode = in.mode;
  // FileExists returns -1 when the file is there. Label 0 shows "(None)" when the default file is
  // missing or the default sound is turned off.
  const bool defaultThere = queue::FileExists(in.defaultSoundFile) == -1 && in.defaultSoundOff != 1;
  s.defaultLabel = defaultThere ? SoundFileName(in.defaultSoundFile) : kSoundNone;
  // Mode 1 looks only at the header's flag. Off selects option 1; otherwise option 0 is selected
  // and the choose button is shown, and no entry is read.
  if (in.mode == kDefaultSoundMode) {
    if (in.defaultSoundOff == 1) {
      s.option = 1;
    } else {
      s.option = 0;
      s.chooseVisible = true;
    }
    return s;
  }
  // With several rows selected the form opens in its initial state: option 0, no choose button and
  // no own file, whatever the entries hold.
  if (in.severalSelected) return s;
  if (!in.anySelected) {
    s.closeAtOnce = true;
    return s;
  }
  if (!in.firstEntry) return s;
  const queue::QueueEntry& e = *in.firstEntry;
  // A stored choice outside 0..2 falls back to 0, the default sound.
  s.option = (e.soundChoice >= 0 && e.soundChoice <= 2) ? e.soundChoice : 0;
  const std::string own = trimBlanks(e.soundFile);
  // An own sound is kept only when its file still exists. Otherwise chosenFile stays empty, and OK
  // would then write an empty file name.
  if (!own.empty() && queue::FileExists(own) == -1) {
    s.chosenFile = own;
    s.ownLabel = SoundFileName(own);
  } else {
    s.ownLabel = kSoundNone;
  }
  s.chooseVisible = s.option == 2;
  return s;
}

// In mode 1, option 0 is the default sound itself, so the choose button shows with it. In mode 2
// the button shows only with option 2, the entry's own sound.
void ChooseSoundOption(SoundFormState& s, int option) {
  s.option = option;
  if (option == 0) s.chooseVisible = s.mode == kDefaultSoundMode;
  else s.chooseVisible = option == 2;
}

// The folder keeps its trailing slash: "/snd/a.wav" gives "/snd/". A name with no slash gives an
// empty folder.
std::optional<std::string> ApplyChosenSound(SoundFormState& s, const std::string& chosen) {
  if (chosen.empty() || queue::FileExists(chosen) != -1) return std::nullopt;
  const size_t slash = chosen.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : chosen.substr(0, slash + 1);
  if (s.mode == kDefaultSoundMode) s.defaultLabel = SoundFileName(chosen);
  else s.ownLabel = SoundFileName(chosen);
  s.chosenFile = chosen;
  return folder;
}

void WriteSelectedSounds(const SoundFormState& s, queue::QueueState& q, const std::string& queuePath,
                         const std::vector<int>& positions) {
  for (int p : positions) {
    // Positions are 1-based queue-list positions; any outside 1..count are skipped. SlotOf turns a
    // position into the record slot that EditEntry reads and writes.
    if (p < 1 || p > q.header.count) continue;
    const int slot = queue::SlotOf(q.header, p);
    queue::EditEntry(queuePath, slot, [&](queue::QueueEntry& e) {
      e.soundChoice = static_cast<Int16>(s.option);
      e.soundFile = s.chosenFile;
      return true;
    });
  }
}

// Options 0 and 2 both store 0; only "none" (option 1) stores 1.
Int16 DefaultSoundOffAfterOk(const SoundFormState& s) { return s.option == 1 ? 1 : 0; }

}  // namespace lumadex::config
