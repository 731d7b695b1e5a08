// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Every dialog that the queue list's commands open, behind one interface:
// the commands decide what to ask and write the queue file themselves; a
// dialog only asks. The configuration window supplies the real windows;
// tests supply scripted answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/numeric.h"
#include "config/resize_rules.h"
#include "platform/dialogs.h"
#include "queue/editing.h"
#include "queue/records.h"

namespace lumadex::config {

// What the add-image chooser gives: one full path, or the first full path
// followed by further names of the same folder, separated by TABs; and the
// tiling the new entries take.
struct AddImageChoice {
  std::string files;
  bool tiled = false;
};

// The per-image resize dialog's answer (ResizeChoice, with the dialog's
// rules) is written into every selected entry.

// The queue-wide resize rules of the header that the default resize dialog edits.
struct DefaultResize {
  Int16 smallMethod = 0, smallTarget = 0, smallWidth = 0, smallHeight = 0;
  Int16 largeMethod = 0, largeTarget = 0, largeWidth = 0, largeHeight = 0;
  Int16 thresholdWidth = 0, thresholdHeight = 0;
  bool operator==(const DefaultResize&) const = default;
};
DefaultResize DefaultResizeOf(const queue::QueueHeader& h);
void ApplyDefaultResize(queue::QueueHeader& h, const DefaultResize& r);

class CommandDialogs {
 public:
  virtual ~CommandDialogs() = default;

  // Message boxes, questions and input boxes (the origin prompts among
  // them): the same boxes the queue routines use.
  virtual platform::Dialogs& boxes() = 0;

  // The image file chooser in its add-image mode, opening in `folder`
  // with `tiled` proposed. Nothing on cancel.
  virtual std::optional<AddImageChoice> chooseImagesToAdd(const std::string& folder, bool tiled) = 0;
  // The delete dialog for the picture `path` (the selection's current
  // row); its one answer applies to every selected row.
  virtual queue::DeleteChoice askDelete(const std::string& path) = 0;
  // The per-image resize dialog, proposing the current entry's values.
  // Nothing when the dialog changes nothing.
  virtual std::optional<ResizeChoice> askResize(const queue::QueueEntry& current) = 0;
  // The default resize dialog over the header's rules. Nothing when they stay.
  virtual std::optional<DefaultResize> askDefaultResize(const DefaultResize& current) = 0;
  // The position dialog for the entry in `slot` (shown at `position`); the
  // dialog writes the entry's origin itself.
  virtual void positionImage(int position, int slot) = 0;
  // The sound options dialog: mode 1 the queue's default sound, mode 2 the
  // entries at `positions`.
  virtual void soundOptions(int mode, const std::vector<int>& positions) = 0;
  // The gamma dialog; true when the user turned the correction on.
  virtual bool askGamma() = 0;
  // The default origin dialog (the settings of new entries' origin).
  virtual void defaultOrigin() = 0;
  // The temporary files folder dialog.
  virtual void temporaryFolder() = 0;
  // The follow-folders dialog; true when a sync in it changed the queue.
  virtual bool followFolders() { return false; }
  // The about window.
  virtual void about() = 0;
  // The thumbnail browser, not modal.
  virtual void showThumbnails() = 0;
  // The message window that files dropped on the window are listed in:
  // shown without waiting, given a new text at once, and closed.
  virtual void showMessageWindow(const std::string& text) = 0;
  virtual void closeMessageWindow() = 0;
};

}  // namespace lumadex::config
