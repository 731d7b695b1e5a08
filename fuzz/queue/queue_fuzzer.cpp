// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a queue file, through open (with repairs and, for the
// old layout, conversion), the list walk and the slot check. The first byte
// picks how the bytes become a file: as they stand, or as patches over a
// sound queue or a sound old-layout queue, which reaches hostile headers
// (huge Count, tokens naming slots beyond the file) quickly. The next bits of
// that byte make some record reads fail, as a failing disk, a lost
// permission or another process holding the file would: a read that fails
// first must leave the file exactly as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "queue/editing.h"
#include "queue/header_repair.h"
#include "queue/lifecycle.h"
#include "queue/old_layout.h"
#include "queue/record_file.h"
#include "queue/record_io.h"

namespace q = lumadex::queue;

namespace {

std::vector<std::uint8_t> soundQueue() {
  q::QueueHeader h;
  q::InitQueueHeader(h);
  std::vector<std::uint8_t> file;
  q::QueueEntry e;
  e.path = "/pics/a.bmp";
  for (int p = 1; p <= 3; ++p) {
    h.count = static_cast<lumadex::Int16>(p);
    q::TakeFreeSlot(h, p);
  }
  file = q::EncodeHeader(h);
  for (int s = 1; s <= 3; ++s) {
    auto b = q::EncodeEntry(e);
    b.resize(5120, 0);
    file.insert(file.end(), b.begin(), b.end());
  }
  return file;
}

std::vector<std::uint8_t> soundOldQueue() {
  std::vector<std::uint8_t> file(5120 * 4, 0);
  lumadex::ByteWriter w(file);
  w.field("QUE", 3);
  w.seek(281);
  w.i16le(2);  // count
  w.seek(285);
  w.u8(0);
  w.u8(1);
  w.u8(0);
  w.u8(2);
  for (int i = 1; i <= 2; ++i) {
    lumadex::ByteWriter r(file, static_cast<size_t>(i) * 5120);
    r.field("/pics/old.bmp", 128);
    r.i16le(2);
    r.i16le(0);
  }
  return file;
}

// Pairs of (offset, value) bytes patched over a template.
std::vector<std::uint8_t> patched(std::vector<std::uint8_t> file, const std::uint8_t* data, size_t size) {
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) * 7 % file.size();
    file[at] = data[i + 2];
  }
  return file;
}

void writeAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string dir = "/tmp/lumadex-queue-fuzz-" + std::to_string(getpid());
  static const bool made = (mkdir(dir.c_str(), 0700), true);
  (void)made;
  const std::string path = dir + "/fuzz.qu2";
  const std::string converted = dir + "/converted.qu2";
  std::remove(converted.c_str());

  std::vector<std::uint8_t> file;
  switch (data[0] % 3) {
    case 0: file.assign(data + 1, data + size); break;
    case 1: file = patched(soundQueue(), data + 1, size - 1); break;
    default: file = patched(soundOldQueue(), data + 1, size - 1); break;
  }
  writeAll(path, file);

  // The pure decoders on the raw bytes.
  if (auto h = q::DecodeHeader(file)) q::CheckSlots(*h);
  q::DecodeEntry(file);
  q::DecodeOldHeader(file);
  q::DecodeOldEntry(file);

  lumadex::Environment env;
  env.screenWidthPx = 1024;
  env.screenHeightPx = 768;
  env.windowsDirectory = dir;
  env.runMode = lumadex::RunMode::Configure;
  env.queueFilePath = path;
  q::QueueState state;
  lumadex::platform::ScriptedDialogs dialogs;
  dialogs.answers = {lumadex::platform::Answer::Yes};
  q::ScriptedQueueFileChooser chooser;
  chooser.answers = {converted};
  q::QueueContext ctx{env, state, dialogs, &chooser, {}, nullptr, {}, {}};

  // Bits 2-3: no failures, or failing reads with EIO, EACCES or a lock not
  // had in time; bits 4-7: how many reads succeed before they start.
  static const int kErrors[] = {0, EIO, EACCES, EAGAIN};
  const int injected = kErrors[(data[0] >> 2) & 3];
  const int readsBefore = data[0] >> 4;
  if (injected != 0) q::testing::InjectReadFailures(1000, injected, readsBefore);
  const bool opened = q::OpenCurrentQueue(ctx);
  q::testing::InjectReadFailures(0, 0);
  if (injected != 0 && readsBefore == 0 && !opened) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> now((std::istreambuf_iterator<char>(in)), {});
    if (now != file) __builtin_trap();
  }

  if (opened) {
    // After an open the counts are inside the table, whatever the file said.
    if (state.header.count < 0 || state.header.count > 6000 || state.header.freeCount < 0 ||
        state.header.freeCount > 6000)
      __builtin_trap();
    long walked = 0;
    q::FillQueueList(ctx, [&](int, int, const q::QueueEntry&) { ++walked; });
    if (walked > state.header.count) __builtin_trap();
    q::CheckSlots(state.header);
  }
  if (state.fileBusy || state.listFilling) __builtin_trap();
  return 0;
}
