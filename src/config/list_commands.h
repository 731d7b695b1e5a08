// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The "Images" page's rules without its widgets: the selection of the queue
// list and which commands it enables, the keyboard map, every command of
// the menus, the popups and the list, the move arrows and their repeat, the
// list fill, dropped files and the commands on the queue file as a whole.
// The Qt window forwards its events here and mirrors the states it is
// given; tests drive it with a MemoryQueueList and scripted dialogs.
//
// Every change to a queue header made here is a read-modify-write under the
// header's lock (EditHeader), and every entry change one under the entry's
// lock (EditEntry), so that the saver, the pane preview or another window
// editing the same file at the same time never has its change undone.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "config/command_dialogs.h"
#include "config/queue_list.h"
#include "config/window_core.h"
#include "queue/context.h"
#include "queue/observer.h"

namespace lumadex::config {

struct ActionState {
  bool enabled = true;
  bool checked = false;
  bool visible = true;
  bool operator==(const ActionState&) const = default;
};

// What the commands need of the window besides the list and the dialogs.
class ListCommandView {
 public:
  virtual ~ListCommandView() = default;
  // A menu entry (named as in the menu table, or "popupEdit") changed state.
  virtual void applyAction(const std::string& name, const ActionState& state) = 0;
  // The two active arrows (true) or their inactive twins (false).
  virtual void showArrows(bool active) = 0;
  // While the list fills: the list, the queue icon and the active arrows
  // are disabled (true); afterwards they come back (false).
  virtual void showFilling(bool filling) = 0;
  // The toolbar picture of the order: sequential or random.
  virtual void showOrderPicture(bool sequential) = 0;
  // Timer3 follows this state.
  virtual void setTimer3(bool running, int intervalMs) = 0;
  // The list popup at the mouse, "Edit" as its default entry.
  virtual void showListPopup() = 0;
  // The queue-file popup, one entry per name, at the queue label.
  virtual void showQueueFilePopup(const std::vector<std::string>& names) = 0;
  virtual void refreshPropertiesPanel() = 0;
  // The panel shows the entry just read (the clicked one).
  virtual void showImageProperties() = 0;
  // The origin caption of the panel (0 X, 1 Y) reads `text`.
  virtual void showOriginCaption(int index, const std::string& text) = 0;
  virtual void redraw() = 0;
  virtual bool imagesPageShown() const = 0;
  virtual bool windowVisible() const = 0;
  virtual void closeWindow() = 0;
  virtual void editSelectedImage() = 0;
  virtual void showHelpTopics() = 0;
  // Lets pending events run (a list fill, the move repeat).
  virtual void processEvents() = 0;
  // Everything else the queue routines tell the window (label, pointer).
  virtual queue::QueueObserver& queueObserver() = 0;
};

// Keys that the "Images" page handles.
enum class ListKey { Delete, Space, Up, Down, A, D, E, O, Q, R, S, T, W, F1, Other };
struct KeyPress {
  ListKey key = ListKey::Other;
  bool ctrl = false;
  bool shift = false;
};

// Menu entry names whose state the commands change.
inline constexpr const char* kPopupEdit = "popupEdit";

class ListCommands : public queue::QueueObserver {
 public:
  ListCommands(ConfigContext& cfg, ConfigWindowCore& window, queue::QueueContext& queue, QueueListView& list,
               CommandDialogs& dialogs, ListCommandView& view);

  // The entries' states once the window has loaded, from the menu table.
  void initActions();
  const ActionState& action(const std::string& name) const;

  // Selection.
  void ClearSelection();
  void EnableSelectionCommands();
  void SelectionChanged();
  int FirstSelected(int r) const;
  int LastSelected(int r) const;
  bool SeveralSelected() const;
  // List events.
  void rowClicked(int r);
  void mouseReleased(bool rightButton);
  void keyReleasedInList();
  // A key pressed in the list after the keyboard map passed it on.
  void keyPressedInList(ListKey key);
  // The keyboard map of the "Images" page; true when the key was handled
  // (and must go no further).
  bool keyMap(const KeyPress& k);

  // Commands, by menu entry.
  void AddImageCommand();
  void viewThumbnails();
  void DeleteSelected();
  void deleteCommand();  // the locked entry point of the menus, popup and keys
  void fileNameOnly();
  void fullPathAndFileName();
  void SetListDetails();
  void startNewQueue();
  void changeQueue();
  void clearQueueCommand();
  void saveQueueAsCommand();
  void deleteQueueCommand();
  void temporaryFolder();
  void exit();
  void defaultResizeOptions();
  void resizeSelectedCommand();
  void defaultSound();
  void soundsForSelected();
  void sequential();
  void random();
  void orderPictureReleased();
  void SetDisplayOrder(int order);  // 1 random, 2 sequential
  void toggleStartWithFirst();
  void setDefaultPosition();
  void positionSelected();
  void tilingChosen(bool tiled);  // the "Tiled" / "Single Image" entries and option buttons
  void correctScreenGamma();
  void helpTopics();
  void about();
  void selectNone();
  void editImage();
  void relinkImage();
  // The check marks of "List Details" from the setting.
  void showListDetailsState();
  // Whether keyMap takes this key on the page shown.
  bool mapsKey(const KeyPress& k) const;

  void SetTilingOfSelected(bool tiled);
  void ResizeSelected();
  void RefreshListIcons();
  // The origin captions of the panel (0 X, 1 Y).
  void originCaptionClicked(int index);

  // Move arrows and Timer3.
  void arrowPressed(int direction);
  void arrowReleased();
  void timer3Tick();
  void MoveSelected(int direction);
  int moveDirection() const { return moveDirection_; }
  // The slot of the row clicked last, whose entry the panel shows.
  int clickedSlot() const { return clickedSlot_; }
  bool timer3Running() const { return timer3Running_; }
  int timer3Interval() const { return timer3Interval_; }
  bool arrowsActive() const { return arrowsActive_; }

  void FillQueueList();
  // Brings the list, the label and the queue in memory in line with the
  // queue file when another program has changed it: the rows are made
  // again from the file, the selection stays on the same entries (by slot)
  // and the first row in view stays where it was; rows whose entries are
  // gone simply go. Runs before every command that acts on rows and
  // whenever the window sees the file change. Does nothing while a fill or
  // a transfer runs. True when the list changed.
  bool SyncWithFile();
  // Local files dropped on the window.
  void AddDroppedFiles(const std::vector<std::string>& paths);

  // The queue file as a whole.
  void ClearQueue();
  void SaveQueueAs();
  void DeleteQueue();
  void ShowQueueFileMenu();
  void SwitchQueue(int index);
  const std::vector<std::string>& queueFileEntries() const { return queueFiles_; }
  const std::string& queueFileFolder() const { return queueFolder_; }

  // The selected rows' tags, first to last.
  std::vector<int> selectedPositions() const;

  // QueueObserver: the list's part is handled here, the rest passed on.
  void showQueueLabel(const std::string& caption) override;
  void showOrder(bool sequential, bool startWithFirst) override;
  void showGamma(bool on) override;
  void setPointer(queue::Pointer p) override;
  void pointQueueFileList(const std::string& folder) override;
  void emptyQueueList() override;
  void showQueueWideProperties() override;
  void refillListIfShowing() override;
  void clearSelection() override { ClearSelection(); }
  void appendListItem(int position, int slot, const std::string& path, Int16 fitStatus) override;
  void removeListItem(int position, int slot) override;
  void rebuildList() override;
  void processEvents() override;

 private:
  void set(const std::string& name, bool enabled, std::optional<bool> checked = std::nullopt);
  void setVisible(const std::string& name, bool visible);
  bool locked() { return window_.companionRefuses(); }
  std::string rowText(const queue::QueueEntry& e) const;
  Int16 fitStatusOf(const queue::QueueEntry& e) const;
  int slotOfRow(int r) const;
  void exchangeRows(int a, int b);
  bool writeHeader(const std::function<void(queue::QueueHeader&)>& change);
  void editSelectedEntries(const std::function<void(queue::QueueEntry&)>& change, bool setIcons);
  void setTimer3(bool running, int interval);
  void showFilling(bool filling);
  void removeBitmapUnlessShown();
  // The rows show exactly the file's entries in the file's order.
  bool rowsMatch(const queue::QueueHeader& h) const;
  // The file error of a write that failed, for the queue file.
  void reportWriteError(int err);
  // Makes the rows again from the file, keeping the selection by slot.
  void remakeRows();

  ConfigContext& cfg_;
  ConfigWindowCore& window_;
  queue::QueueContext& q_;
  QueueListView& list_;
  CommandDialogs& dialogs_;
  ListCommandView& view_;
  std::map<std::string, ActionState> actions_;
  bool arrowsActive_ = false;
  int moveDirection_ = -1;
  bool firstStepPending_ = false;  // an arrow pressed, its first step not yet made
  bool timer3Running_ = false;
  int timer3Interval_ = 1;
  int clickedSlot_ = 0;
  int clickedRow_ = 0;
  std::string queueFolder_;
  std::vector<std::string> queueFiles_;
  // The queue file as it was when the list last matched it: unchanged,
  // nothing need be compared. An empty stamp (size -1) is never unchanged.
  struct FileStamp {
    long long size = -1, mtimeNs = 0, inode = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp stampOf(const std::string& path);
  FileStamp syncedStamp_;
  std::string syncedPath_;
};

}  // namespace lumadex::config
