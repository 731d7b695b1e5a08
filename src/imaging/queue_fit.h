// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The fitting rules' inputs taken from a queue entry and its header.
#pragma once

#include "imaging/fitting.h"
#include "queue/records.h"

namespace lumadex::imaging {

inline FitEntry FitEntryOf(const queue::QueueEntry& e) {
  FitEntry f;
  f.resizeMethod = e.resizeMethod;
  f.resizeTarget = e.resizeTarget;
  f.fixedWidth = e.fixedWidth;
  f.fixedHeight = e.fixedHeight;
  f.width = e.width;
  f.height = e.height;
  f.tiled = e.tiled;
  return f;
}

inline FitDefaults FitDefaultsOf(const queue::QueueHeader& h) {
  FitDefaults d;
  d.thresholdWidth = h.thresholdWidth;
  d.thresholdHeight = h.thresholdHeight;
  d.small = {h.smallMethod, h.smallTarget, h.smallWidth, h.smallHeight};
  d.large = {h.largeMethod, h.largeTarget, h.largeWidth, h.largeHeight};
  return d;
}

}  // namespace lumadex::imaging
