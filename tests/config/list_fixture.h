// SPDX-License-Identifier: GPL-3.0-or-later
// A configuration window without widgets for the queue list's tests: the
// window core, the list commands over a MemoryQueueList, scripted dialogs and
// a queue file in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "../support/temp_dir.h"
#include "config/list_commands.h"
#include "platform/registry.h"
#include "queue/lifecycle.h"
#include "queue/record_io.h"

namespace lumadex::config::test {

// Records what the commands asked and gives scripted answers.
struct ScriptedCommandDialogs : CommandDialogs {
  // Also handed to qctx below as its dialogs, so messages from the queue code and from the
  // commands end up in this one box.
  platform::ScriptedDialogs box;
  // Answers for chooseImagesToAdd, used front first; once the deque is empty the chooser returns
  // nullopt, as a cancel would.
  std::deque<std::optional<AddImageChoice>> additions;
  // Answers for askDelete, used front first; once the deque is empty the answer is Cancel.
  std::deque<queue::DeleteChoice> deletes;
  // Returned on every askResize and never used up, unlike the deques above.
  std::optional<ResizeChoice> resize;
  std::optional<DefaultResize> defaultResize;
  bool gammaAnswer = false;
  std::vector<std::string> asked;          // one line per dialog shown
  std::vector<std::string> messageWindow;  // the texts of the message window

  platform::Dialogs& boxes() override { return box; }
  std::function<void()> onAdd;  // runs while the chooser is open
  // The hook runs before an answer is taken, so a test can change the queue file while the chooser
  // is open.
  std::optional<AddImageChoice> chooseImagesToAdd(const std::string&, bool) override {
    asked.push_back("add");
    if (onAdd) onAdd();
    if (additions.empty()) return std::nullopt;
    auto a = additions.front();
    additions.pop_front();
    return a;
  }
  queue::DeleteChoice askDelete(const std::string& path) override {
    asked.push_back("delete " + path);
    if (deletes.empty()) return queue::DeleteChoice::Cancel;
    auto d = deletes.front();
    deletes.pop_front();
    return d;
  }
  std::optional<ResizeChoice> askResize(const queue::QueueEntry&) override {
    asked.push_back("resize");
    return resize;
  }
  std::function<void()> onDefaultResize;  // runs while the dialog is open
  std::optional<DefaultResize> askDefaultResize(const DefaultResize&) override {
    asked.push_back("default resize");
    if (onDefaultResize) onDefaultResize();
    return defaultResize;
  }
  // Only the position is recorded; the second argument is ignored.
  void positionImage(int position, int) override { asked.push_back("position " + std::to_string(position)); }
  void soundOptions(int mode, const std::vector<int>&) override { asked.push_back("sound " + std::to_string(mode)); }
  bool askGamma() override {
    asked.push_back("gamma");
    return gammaAnswer;
  }
  void defaultOrigin() override { asked.push_back("default origin"); }
  void temporaryFolder() override { asked.push_back("temporary folder"); }
  void about() override { asked.push_back("about"); }
  void showThumbnails() override { asked.push_back("thumbnails"); }
  void showMessageWindow(const std::string& text) override { messageWindow.push_back(text); }
  void closeMessageWindow() override { messageWindow.push_back("<closed>"); }
};

// Every call does nothing except flashCompanionNote, which is counted in flashes.
struct NullConfigView : ConfigView {
  int flashes = 0;
  void showPage(Int16) override {}
  void showCompanionState(bool) override {}
  void flashCompanionNote() override { ++flashes; }
  void refreshPropertiesPanel() override {}
  void drawTabStrip(Int16) override {}
  void firstPaint() override {}
  void fillQueueList() override {}
  void clearSelection() override {}
  void startCloseTimer() override {}
  void closeCompanions() override {}
};

// Serves as both the list commands' view and the queue's observer: queueObserver hands back this
// same object.
struct RecordingListView : ListCommandView, queue::QueueObserver {
  // Holds the last state applied to each action name; a later call for the same name overwrites
  // it.
  std::map<std::string, ActionState> applied;
  // Both stay empty until the commands first show arrows or the order picture.
  std::optional<bool> arrows, orderPicture;
  std::vector<std::string> labels, originCaptions;
  std::vector<std::vector<std::string>> popups;
  int listPopups = 0, processed = 0;
  // pageShown starts true, so imagesPageShown reports the images page as shown unless a test
  // clears it.
  bool pageShown = true, filling = false;
  std::function<void()> onProcessEvents;

  void applyAction(const std::string& name, const ActionState& s) override { applied[name] = s; }
  void showArrows(bool active) override { arrows = active; }
  void showFilling(bool f) override { filling = f; }
  void showOrderPicture(bool seq) override { orderPicture = seq; }
  void setTimer3(bool, int) override {}
  void showListPopup() override { ++listPopups; }
  void showQueueFilePopup(const std::vector<std::string>& names) override { popups.push_back(names); }
  void refreshPropertiesPanel() override {}
  void showImageProperties() override {}
  void showOriginCaption(int, const std::string& t) override { originCaptions.push_back(t); }
  void redraw() override {}
  bool imagesPageShown() const override { return pageShown; }
  bool windowVisible() const override { return true; }
  void closeWindow() override {}
  void editSelectedImage() override {}
  void showHelpTopics() override {}
  // Counts each call and runs the hook, so a test can act at the moment a command lets events
  // through.
  void processEvents() override {
    ++processed;
    if (onProcessEvents) onProcessEvents();
  }
  queue::QueueObserver& queueObserver() override { return *this; }
  void showQueueLabel(const std::string& c) override { labels.push_back(c); }
};

// Members are built in declaration order: cfg needs reg, env, values and state; qctx needs
// dialogs.box and chooser; commands, declared last, needs all of them. qctx and cfg share env and
// state, so the queue code and the commands see one state.
class ListWorld : public ::testing::Test {
 protected:
  // Each test starts with an empty queue header already written to q.qu2. The queue code's saved
  // queue names are collected in savedNames, and its changes are reported to commands.
  ListWorld() {
    env.screenWidthPx = 640;
    env.screenHeightPx = 480;
    env.windowsDirectory = dir.path();
    env.runMode = RunMode::Configure;
    env.queueFilePath = dir.file("q.qu2");
    qctx.writeQueueName = [this](const std::string& p) { savedNames.push_back(p); };
    qctx.observer = &commands;
    queue::InitQueueHeader(state.header);
    queue::WriteHeaderRetry(state, env.queueFilePath, state.header);
    // The core starts on the images page.
    core.state().propertyPage = kImagesPage;
  }

  // A queue of image files named by the letters of `names`, listed.
  void makeQueue(const std::string& names) {
    // For example "bgj" adds b.bmp, g.bmp and j.bmp in that order, then lists them.
    for (char c : names) add(std::string(1, c) + ".bmp");
    refill();
  }
  // The file is written with the text "img" only when missing. Its path is split into
  // state.pathParts for AddImage, and AddImage's result is returned, such as kAdded or kAddFailed.
  int add(const std::string& name) {
    const std::string p = dir.file(name);
    if (!std::filesystem::exists(p)) testing::WriteText(p, "img");
    state.pathParts = {};
    queue::SplitPath(p, state.pathParts);
    return queue::AddImage(qctx);
  }
  // Clearing listFilled along with the rows makes FillQueueList build the list again from the
  // start.
  void refill() {
    list.clearRows();
    state.listFilled = false;
    commands.FillQueueList();
  }
  // The rows' file names, as single letters ("ABC").
  std::string rowLetters() const {
    std::string s;
    // Rows are counted from 1.
    for (int r = 1; r <= list.rowCount(); ++r) s += letterOf(list.row(r).text);
    return s;
  }
  // The queue file's order, as single letters.
  std::string fileLetters() const {
    auto h = queue::ReadHeaderRecord(env.queueFilePath);
    std::string s;
    // A missing header gives an empty string; an entry that cannot be read gives '?'.
    for (int p = 1; h && p <= h->count; ++p) {
      auto e = queue::ReadEntryRecord(env.queueFilePath, queue::SlotOf(*h, p));
      s += e ? letterOf(e->path) : '?';
    }
    return s;
  }
  // Takes the character after the last '/', uppercased, so "/tmp/x/g.bmp" gives 'G'. With no '/',
  // rfind gives npos, and npos + 1 wraps to 0, so the first character is taken.
  static char letterOf(const std::string& path) {
    const std::string t = trimBlanks(path);
    return static_cast<char>(std::toupper(static_cast<unsigned char>(t[t.rfind('/') + 1])));
  }
  // Selects rows and clicks the first, as the mouse does.
  void click(const std::vector<int>& rows) {
    // Selects every given row, then reports a click on the first of them and a mouse release.
    list.select(rows);
    commands.rowClicked(rows.front());
    commands.mouseReleased(false);
  }

  testing::TempDir dir;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  Environment env;
  settings::SettingsValues values;
  queue::QueueState state;
  imaging::ImageWorkFlags work;
  CloseTries tries;
  std::set<std::string> windows;
  // The window check reports a title as an open window only when it is in `windows`.
  ConfigContext cfg{reg, env, values, state, work, tries,
                    [this](const std::string& t) { return windows.count(t) > 0; }, ""};
  NullConfigView configView;
  ConfigWindowCore core{cfg, configView};
  ScriptedCommandDialogs dialogs;
  queue::ScriptedQueueFileChooser chooser;
  std::vector<std::string> savedNames;
  queue::QueueContext qctx{env, state, dialogs.box, &chooser, {}, nullptr, {}, {}};
  MemoryQueueList list;
  RecordingListView view;
  ListCommands commands{cfg, core, qctx, list, dialogs, view};
};

}  // namespace lumadex::config::test
