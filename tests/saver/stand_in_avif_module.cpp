// SPDX-License-Identifier: GPL-3.0-or-later
//
// An AVIF module whose decode does no work: it waits until the test lets
// it go (five seconds at most), as a single-call decoder works on a large
// picture, and then gives an 8 x 8 grey picture. It takes no notice of the
// decode's progress or stop, as the libraries' one-call decoders do not.
// A test in the same process reaches its controls through the module the
// program opened; one that runs the program names a file that the decode
// makes when it begins.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>

#include "imaging/codec_module.h"

namespace {

using namespace lumadex::imaging;

constexpr int kSide = 8;

std::mutex gMutex;
std::condition_variable gChanged;
int gEntered = 0;  // decodes begun
int gLeft = 0;     // decodes that returned
bool gReleased = false;

InfoResult Info(std::span<const std::uint8_t>, const Limits&) { return ImageInfo{kSide, kSide, 24}; }

DecodeResult Decode(std::span<const std::uint8_t>, const Limits&, const DecodeProgress&) {
  // A test that runs the real program learns of the decode from a file.
  if (const char* mark = std::getenv("LUMADEX_TEST_STAND_IN_MARK"); mark && *mark) {
    const int fd = ::open(mark, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
  std::unique_lock lock(gMutex);
  ++gEntered;
  gChanged.notify_all();
  // Never for good: a session that waits for the decoder fails its test
  // instead of hanging it.
  gChanged.wait_for(lock, std::chrono::seconds(5), [] { return gReleased; });
  Image img;
  img.width = img.height = kSide;
  img.colorDepth = 24;
  img.pixels.assign(static_cast<std::size_t>(kSide) * kSide * Image::kBytesPerPixel, 128);
  ++gLeft;
  gChanged.notify_all();
  return img;
}

constexpr DecoderFunctions kFunctions{Info, Decode, nullptr};
constexpr CodecModuleTable kTable{kCodecModuleAbi, sizeof(CodecModuleTable), CodecLayoutKey(), "avif", &kFunctions,
                                  nullptr};

}  // namespace

LUMADEX_CODEC_MODULE(kTable)

extern "C" {

__attribute__((visibility("default"))) int lumadex_stand_in_entered() {
  std::lock_guard lock(gMutex);
  return gEntered;
}

__attribute__((visibility("default"))) int lumadex_stand_in_left() {
  std::lock_guard lock(gMutex);
  return gLeft;
}

// Lets every decode, waiting or to come, return.
__attribute__((visibility("default"))) void lumadex_stand_in_release() {
  std::lock_guard lock(gMutex);
  gReleased = true;
  gChanged.notify_all();
}

}  // extern "C"
