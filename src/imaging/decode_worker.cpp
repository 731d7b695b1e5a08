// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/decode_worker.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace lumadex::imaging {
namespace {

// What the asking thread and the decode share; whichever of them is last
// frees it.
struct Shared {
  std::function<DecodeResult(const DecodeProgress&)> decode;
  std::mutex mutex;
  std::condition_variable done;
  std::optional<DecodeResult> result;  // set when the decode ended and is still waited for
  bool abandoned = false;
  std::atomic<bool> stop{false};
};

// Trivially destroyed: still there for a decode that ends during exit.
std::atomic<int> gAbandoned{0};

// The process is ending while an abandoned decode still runs. It goes
// now, with the status it was given: the exit handlers still to come
// include the destructors of the format libraries, and the decode may
// be using what they free. Registered when a decode is abandoned, so it
// runs before every handler registered earlier (those of the libraries
// the decode has loaded among them); output is flushed first.
void EndWhileDecoding(int status, void*) {
  if (gAbandoned.load() == 0) return;
  std::fflush(nullptr);
  ::_exit(status);
}

DecodeResult Run(const std::function<DecodeResult(const DecodeProgress&)>& decode, const DecodeProgress& progress) {
  try {
    return decode(progress);
  } catch (const std::bad_alloc&) {
    return ImageError::kNoMemory;
  }
}

}  // namespace

int AbandonedDecodesRunning() { return gAbandoned.load(); }

DecodeResult DecodeOnWorker(std::function<DecodeResult(const DecodeProgress&)> decode,
                            const std::function<bool()>& idle, int callbackLines) {
  auto shared = std::make_shared<Shared>();
  shared->decode = std::move(decode);
  std::thread worker;
  try {
    worker = std::thread([shared, callbackLines] {
      DecodeProgress progress;
      progress.callbackLines = callbackLines;
      progress.callback = [s = shared.get()](int) { return !s->stop.load(); };
      DecodeResult r = Run(shared->decode, progress);
      shared->decode = nullptr;  // what it owns goes now, on this thread
      std::lock_guard lock(shared->mutex);
      if (shared->abandoned) {
        r = ImageError::kBrokenOff;  // the picture no one waits for goes
        gAbandoned.fetch_sub(1);
      } else {
        shared->result.emplace(std::move(r));
        shared->done.notify_one();
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: the decode runs here, as it did before.
    return Run(shared->decode, DecodeProgress{});
  }
  // Never joined: a decode given up on must not hold this thread, and one
  // that ended has nothing left to do but let go of `shared`.
  worker.detach();

  std::unique_lock lock(shared->mutex);
  while (!shared->done.wait_for(lock, std::chrono::milliseconds(kDecodeWaitStepMs),
                                [&] { return shared->result.has_value(); })) {
    lock.unlock();
    const bool goOn = !idle || idle();
    lock.lock();
    if (!goOn && !shared->result) {
      shared->abandoned = true;
      shared->stop.store(true);
      gAbandoned.fetch_add(1);
      ::on_exit(EndWhileDecoding, nullptr);
      return ImageError::kBrokenOff;
    }
  }
  return std::move(*shared->result);
}

}  // namespace lumadex::imaging
