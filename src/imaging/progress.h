// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Progress and cancellation of a decode. The decoder calls back every
// callbackLines rows with the number of rows done; a callback that returns
// false stops the decode, which then fails with kBrokenOff. The decoder
// never waits or runs events itself; the caller's callback may.
#pragma once

#include <functional>

namespace lumadex::imaging {

struct DecodeProgress {
  std::function<bool(int rowsDone)> callback;  // empty: no callbacks
  int callbackLines = 25;
};

// Counts decoded rows and calls the callback every callbackLines rows.
class RowTicker {
 public:
  explicit RowTicker(const DecodeProgress& p) : p_(p) {}
  // One more row is done; false when the callback asked to stop.
  bool rowDone() { return report(++rows_); }
  // A unit of work that yields no row yet (a multi-scan JPEG reads every
  // scan before its first row): counted like rows, so that a long read can
  // still be broken off; the callback hears the rows done so far.
  bool workDone() { return report(++work_); }
  int rows() const { return rows_; }

 private:
  // Calls back every callbackLines counts; false when told to stop.
  bool report(int count) {
    if (!p_.callback || p_.callbackLines <= 0 || count % p_.callbackLines != 0) return true;
    return p_.callback(rows_);
  }

  const DecodeProgress& p_;
  int rows_ = 0;
  int work_ = 0;
};

}  // namespace lumadex::imaging
