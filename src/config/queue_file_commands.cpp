// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The commands on the current queue file as a whole: clearing, saving under
// another name, deleting, and switching to another queue file of the same
// folder through the queue-file popup.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "common/text.h"
#include "config/list_commands.h"
#include "queue/file_errors.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"
#include "settings/settings.h"

namespace lumadex::config {

namespace fs = std::filesystem;

namespace {
constexpr const char* kClearQuestion = "Clearing queue.  Are you sure?";
}

void ListCommands::removeBitmapUnlessShown() {
  // The bitmap the saver leaves behind lives in the data folder and may be
  // what the desktop shows now; then it stays.
  const std::string& bitmap = cfg_.env.wallpaperBitmapPath;
  std::error_code ec;
  if (bitmap.empty() || !fs::exists(bitmap, ec) || !q_.currentWallpaper) return;
  const std::string shown = q_.currentWallpaper();
  const bool inUse = shown == bitmap || fs::equivalent(shown, bitmap, ec);
  if (!inUse) fs::remove(bitmap, ec);
}

void ListCommands::ClearQueue() {
  if (dialogs_.boxes().askYesNo(kClearQuestion) != platform::Answer::Yes) return;
  const std::string path = cfg_.env.queueFilePath;
  if (queue::FileExists(path) == -1) ::unlink(path.c_str());
  queue::QueueHeader h;
  queue::InitQueueHeader(h);
  queue::WriteHeaderRetry(q_.state, path, h);
  q_.state.header = h;
  q_.state.currentPosition = 0;
  std::fill(q_.state.shownFlags.begin(), q_.state.shownFlags.end(), 0);
  list_.clearRows();
  // The empty queue has the header's first states; the menus show them.
  showOrder(h.order == 1, h.order == 1 && isSet(h.startWithFirst));
  showGamma(isSet(h.gammaCorrect));
  queue::ShowQueueLabel(q_, queue::QueueBaseName(path), 0);
  if (view_.windowVisible()) ClearSelection();
  removeBitmapUnlessShown();
}

void ListCommands::SaveQueueAs() {
  auto chosen = queue::ChooseSaveName(q_, cfg_.env.queueFilePath);
  if (!chosen) {
    cfg_.env.loading = false;
    return;
  }
  if (upperAscii(*chosen) == upperAscii(cfg_.env.queueFilePath)) return;
  std::error_code ec;
  fs::copy_file(cfg_.env.queueFilePath, *chosen, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    // The current queue stays current when no copy was made.
    queue::ReportFileError(dialogs_.boxes(), queue::FileErrorNumberFromErrno(ec.value()), *chosen);
    return;
  }
  cfg_.env.queueFilePath = *chosen;
  queue::SplitPath(*chosen, q_.state.pathParts);
  queue::ShowQueueLabel(q_, q_.state.pathParts.baseName, 0);
  q_.saveQueueName(*chosen);
  pointQueueFileList(q_.state.pathParts.folder);
}

void ListCommands::DeleteQueue() {
  const std::string path = cfg_.env.queueFilePath;
  if (dialogs_.boxes().askYesNoCancel("Deleting Queue:\n" + path) != platform::Answer::Yes) return;
  if (queue::FileExists(path) == -1 && ::unlink(path.c_str()) != 0) {
    // Still there: it stays the current queue.
    queue::ReportFileError(dialogs_.boxes(), queue::FileErrorNumberFromErrno(errno), path);
    return;
  }
  queue::ChangeQueue(q_);
  // No other queue was picked (or it could not be opened): the window never
  // stays on a file that no longer exists, it takes the untitled queue of
  // the user's data folder, made afresh if need be.
  if (cfg_.env.queueFilePath == path && queue::FileExists(path) != -1) {
    const std::string fallback = queue::DefaultQueuePath(cfg_.env);
    if (fallback != path) queue::OpenQueueInstead(q_, fallback, true);
  }
}

void ListCommands::ShowQueueFileMenu() {
  // The queue files beside the current queue, wherever the program was
  // started from.
  std::error_code ec;
  const fs::path current = fs::absolute(cfg_.env.queueFilePath, ec);
  if (!ec) queueFolder_ = current.parent_path().string() + "/";
  std::vector<std::string> names;
  for (fs::directory_iterator it(queueFolder_.empty() ? "." : queueFolder_, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && upperAscii(name.substr(name.size() - 4)) == ".QU2" && it->is_regular_file(ec))
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  // Every entry beyond the new count goes, however many an earlier popup had.
  queueFiles_ = std::move(names);
  if (queueFiles_.empty()) return;
  view_.showQueueFilePopup(queueFiles_);
}

void ListCommands::SwitchQueue(int index) {
  if (index < 0 || index >= static_cast<int>(queueFiles_.size())) return;
  cfg_.env.loading = true;
  const std::string path = queueFolder_ + queueFiles_[static_cast<size_t>(index)];
  if (path == cfg_.env.queueFilePath) {
    cfg_.env.loading = false;
    return;
  }
  // A queue that cannot be opened leaves the current one as it is.
  queue::OpenQueueInstead(q_, path, false);
  cfg_.env.loading = false;
}

}  // namespace lumadex::config
