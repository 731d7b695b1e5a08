// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// What the queue commands tell the configuration window: menu checks, the
// queue label, the list and the pointer. Every call has an empty default, so
// processes without that window pass no observer at all.
#pragma once

#include <string>

#include "common/numeric.h"

namespace lumadex::queue {

enum class Pointer { Normal, Hourglass, ArrowAndHourglass };

class QueueObserver {
 public:
  virtual ~QueueObserver() = default;
  // The queue label's whole caption.
  virtual void showQueueLabel(const std::string& /*caption*/) {}
  // Sequential or random order, with the start-with-first choice.
  virtual void showOrder(bool /*sequential*/, bool /*startWithFirst*/) {}
  // The window's own gamma flag and its menu check.
  virtual void showGamma(bool /*on*/) {}
  virtual void setPointer(Pointer) {}
  // The hidden list of queue files now looks in this folder.
  virtual void pointQueueFileList(const std::string& /*folder*/) {}
  virtual void emptyQueueList() {}
  // Selection kind 0 and the queue-wide properties.
  virtual void showQueueWideProperties() {}
  // The list was emptied; refill it now if the images page is showing.
  virtual void refillListIfShowing() {}
  virtual void clearSelection() {}
  // A filled list gains an item for a new position, whose entry is in `slot`.
  virtual void appendListItem(int /*position*/, int /*slot*/, const std::string& /*path*/, Int16 /*fitStatus*/) {}
  // The entry of `slot`, at `position` in the file, is gone; later items are renumbered.
  virtual void removeListItem(int /*position*/, int /*slot*/) {}
  // Entries were relinked: a list of full paths is rebuilt.
  virtual void rebuildList() {}
  // A long walk lets the window handle pending events.
  virtual void processEvents() {}
};

}  // namespace lumadex::queue
