// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Timestamps of the stages of a start, for measuring where the time before
// the first picture goes. Written only when $LUMADEX32_START_MARKS names a
// file: one line per stage, "STAGE NANOSECONDS" on the monotonic clock, the
// first time each stage is reached. Costs a getenv once otherwise.
#pragma once

namespace lumadex {

void StartMark(const char* stage);
// The same line every time the stage is reached (a change of picture), for
// counting them.
void RepeatMark(const char* stage);

}  // namespace lumadex
