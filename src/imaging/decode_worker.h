// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A decode on a thread of its own while the asking thread keeps its events
// running. The decoders of AVIF, HEIF, JPEG XL and animated WebP work in a
// single library call that reports nothing until the whole picture is
// done; on the asking thread that call would hold input back for as long
// as a large picture takes. Here the asking thread waits in short steps
// and may give up between them: it then returns at once, and the decode is
// left to end on its own, its result dropped.
#pragma once

#include <functional>

#include "imaging/progress.h"
#include "imaging/result.h"

namespace lumadex::imaging {

// How long the asking thread waits between two calls of `idle`.
inline constexpr int kDecodeWaitStepMs = 15;

// Runs `decode` on a new thread and calls `idle` on this one every
// kDecodeWaitStepMs until the decode is done, then gives its result. When
// `idle` gives false first, returns kBrokenOff at once: the decode is told
// to stop (a decoder that reports progress stops at its next report, with
// callbacks every `callbackLines` rows) and whatever it ends with is
// dropped. `decode` may outlive this call, so it must own all it reads
// (copies, shared ownership) and touch nothing of the caller's. Without a
// thread to run on, the decode runs here without `idle`.
DecodeResult DecodeOnWorker(std::function<DecodeResult(const DecodeProgress&)> decode,
                            const std::function<bool()>& idle, int callbackLines = 25);

// Decodes given up on that have not ended yet.
int AbandonedDecodesRunning();

}  // namespace lumadex::imaging
