// SPDX-License-Identifier: GPL-3.0-or-later
// A queue file of many entries written in one pass, for the list's fill
// tests and its benchmark (adding thousands of entries one by one would
// rewrite the header thousands of times).
#pragma once

#include <fstream>
#include <string>

#include "queue/records.h"

namespace lumadex::config::test {

// Writes a queue of `count` entries naming folder + "/pNNNN.bmp" (the files
// need not exist). Returns false when the file cannot be written.
inline bool WriteBigQueue(const std::string& path, int count, const std::string& folder) {
  queue::QueueHeader h;
  queue::InitQueueHeader(h);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (int p = 1; p <= count; ++p) {
    h.count = static_cast<Int16>(p);
    const int slot = queue::TakeFreeSlot(h, p);
    queue::QueueEntry e;
    char name[32];
    std::snprintf(name, sizeof name, "/p%04d.bmp", p);
    e.path = folder + name;
    e.resizeMethod = 3;
    e.fixedWidth = 640;
    e.fixedHeight = 480;
    auto bytes = queue::EncodeEntry(e);
    bytes.resize(queue::layout::kEntryRecordSize, 0);
    out.seekp(static_cast<std::streamoff>(queue::layout::slotOffset(static_cast<size_t>(slot))));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const auto header = queue::EncodeHeader(h);
  out.seekp(0);
  out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  return static_cast<bool>(out);
}

}  // namespace lumadex::config::test
