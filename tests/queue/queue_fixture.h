// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the queue tests: a scratch folder, tiny files, and a
// queue context wired to scripted boxes and chooser.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/environment.h"
#include "platform/dialogs.h"
#include "queue/context.h"
#include "queue/editing.h"

namespace lumadex::queue::test {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumadex-queue-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void writeText(const std::string& path, const std::string& text) {
  writeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}
inline std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Records what the queue commands tell the window.
struct RecordingObserver : QueueObserver {
  std::vector<std::string> labels;
  std::vector<int> removed;
  int processed = 0;
  int emptied = 0;
  void showQueueLabel(const std::string& caption) override { labels.push_back(caption); }
  void removeListItem(int p, int) override { removed.push_back(p); }
  void processEvents() override { ++processed; }
  void emptyQueueList() override { ++emptied; }
};

// A context over a queue file in a scratch folder, on a 640 x 480 screen.
struct QueueWorld {
  TempDir dir;
  Environment env;
  QueueState state;
  platform::ScriptedDialogs dialogs;
  ScriptedQueueFileChooser chooser;
  RecordingObserver observer;
  std::vector<std::string> savedNames;
  QueueContext ctx{env, state, dialogs, &chooser, {}, &observer, {}, {}};

  explicit QueueWorld(const std::string& queueName = "q.qu2") {
    env.screenWidthPx = 640;
    env.screenHeightPx = 480;
    env.windowsDirectory = dir.path();
    env.runMode = RunMode::Configure;
    env.queueFilePath = dir / queueName;
    ctx.writeQueueName = [this](const std::string& p) { savedNames.push_back(p); };
  }
  // Creates an image file and adds it through AddImage.
  int add(const std::string& name) {
    const std::string p = dir / name;
    if (!std::filesystem::exists(p)) writeText(p, "img");
    SplitPath(p, state.pathParts);
    return AddImage(ctx);
  }
};

}  // namespace lumadex::queue::test
