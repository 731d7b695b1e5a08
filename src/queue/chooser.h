// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The file chooser as the queue commands see it: asked in one of three
// modes, it answers with a path or nothing (cancel). The real window comes
// from the dialog code; tests script the answers.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace lumadex::queue {

enum class ChooserMode { OpenQueue, SaveQueue, SelectRelinkFolder };

// The chooser's caption for each mode.
inline const char* chooserCaption(ChooserMode mode) {
  switch (mode) {
    case ChooserMode::OpenQueue: return "Open Queue";
    case ChooserMode::SaveQueue: return "Save Queue";
    case ChooserMode::SelectRelinkFolder: return "Select Directory for ReLinking";
  }
  return "";
}

class QueueFileChooser {
 public:
  virtual ~QueueFileChooser() = default;
  // Shows the chooser, proposing `fileName` in `folder`. Nothing on cancel.
  virtual std::optional<std::string> choose(ChooserMode mode, const std::string& folder,
                                            const std::string& fileName) = 0;
};

// A test double: records each request and gives the scripted answers in
// order (cancel once the script runs out).
class ScriptedQueueFileChooser : public QueueFileChooser {
 public:
  struct Request {
    ChooserMode mode;
    std::string folder;
    std::string fileName;
  };
  std::vector<Request> requests;
  std::deque<std::optional<std::string>> answers;

  std::optional<std::string> choose(ChooserMode mode, const std::string& folder,
                                    const std::string& fileName) override {
    requests.push_back({mode, folder, fileName});
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace lumadex::queue
