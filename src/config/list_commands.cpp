// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/list_commands.h"

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <set>

#include "common/text.h"
#include "config/menu_table.h"
#include "imaging/queue_fit.h"
#include "queue/editing.h"
#include "queue/file_errors.h"
#include "queue/header_repair.h"
#include "queue/lifecycle.h"
#include "queue/record_file.h"
#include "queue/record_io.h"
#include "settings/settings.h"

namespace lumadex::config {

using queue::EditOutcome;
using queue::QueueEntry;
using queue::QueueHeader;

// Formats a position tag as at least four digits with leading zeros, e.g. 7 gives "0007" and 123
// gives "0123"; wider numbers keep every digit (12345 stays "12345"), and the 16-byte buffer holds
// any int.
std::string TagText(int tag) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", tag);
  return buf;
}

// Copies the header's ten default-resize fields into one value, so that defaultResizeOptions can
// compare a dialog's answer with the file's rules in a single equality test.
DefaultResize DefaultResizeOf(const QueueHeader& h) {
  return {h.smallMethod, h.smallTarget, h.smallWidth, h.smallHeight, h.largeMethod,
          h.largeTarget, h.largeWidth,  h.largeHeight, h.thresholdWidth, h.thresholdHeight};
}

// The inverse of DefaultResizeOf: writes each of the ten fields back into the header, leaving
// every other header field as it was.
void ApplyDefaultResize(QueueHeader& h, const DefaultResize& r) {
  h.smallMethod = r.smallMethod;
  h.smallTarget = r.smallTarget;
  h.smallWidth = r.smallWidth;
  h.smallHeight = r.smallHeight;
  h.largeMethod = r.largeMethod;
  h.largeTarget = r.largeTarget;
  h.largeWidth = r.largeWidth;
  h.largeHeight = r.largeHeight;
  h.thresholdWidth = r.thresholdWidth;
  h.thresholdHeight = r.thresholdHeight;
}

namespace {

// The entries a selection enables, and those that need exactly one row.
constexpr const char* kSelectionEntries[] = {"deleteImage", "relinkImage", "resizeSelected", "soundsSelected"};
// The popup's edit entry is among these, so it is enabled and disabled together with the menu's
// single-row commands.
constexpr const char* kSingleEntries[] = {"positionSelected", kPopupEdit, "editImage"};
// The entries hidden while the list fills.
constexpr const char* kFillHidden[] = {"addImage",    "fileNameOnly", "fullPath",    "newQueue",      "changeQueue",
                                       "clearQueue",  "saveQueueAs",  "deleteQueue", "viewThumbnails"};
// Shown by viewThumbnails when the rows have not been filled yet, because the browser works from
// the filled list.
constexpr const char* kThumbnailRefusal = "Click the Images tab first to build the queue list";

}  // namespace

// The action table is built here, so every menu entry already has a state in the view before any
// command runs.
ListCommands::ListCommands(ConfigContext& cfg, ConfigWindowCore& window, queue::QueueContext& queue,
                           QueueListView& list, CommandDialogs& dialogs, ListCommandView& view)
    : cfg_(cfg), window_(window), q_(queue), list_(list), dialogs_(dialogs), view_(view) {
  initActions();
}

// Each menu row with a caption gets a visible state whose enabled flag follows its afterLoading
// setting; rows without a caption get none. The three popup entries are not in the menu table and
// are added by hand. Finally every state is pushed to the view so that it shows the table from the
// start.
void ListCommands::initActions() {
  for (const MenuRow& row : kMenuRows) {
    if (!row.caption) continue;
    ActionState s;
    s.enabled = row.afterLoading == MenuState::Enabled;
    s.visible = true;
    actions_[row.name] = s;
  }
  actions_[kPopupEdit] = ActionState{false, false, true};
  actions_["popupSelectNone"] = ActionState{};
  actions_["popupDelete"] = ActionState{};
  // The edit entry's visibility belongs to the window (the editor must exist).
  for (const auto& [name, s] : actions_) view_.applyAction(name, s);
}

// An unknown name yields a shared all-false state and is not added to the table; set and
// setVisible, by contrast, create the entry through operator[].
const ActionState& ListCommands::action(const std::string& name) const {
  static const ActionState none{false, false, false};
  auto it = actions_.find(name);
  return it == actions_.end() ? none : it->second;
}

// Changes only the enabled flag, plus the checked flag when one is given; visibility stays as it
// was. A name that is not in the table yet gets an entry here.
void ListCommands::set(const std::string& name, bool enabled, std::optional<bool> checked) {
  ActionState& s = actions_[name];
  s.enabled = enabled;
  if (checked) s.checked = *checked;
  view_.applyAction(name, s);
}

// The counterpart of set for visibility: the enabled and checked flags are left untouched.
void ListCommands::setVisible(const std::string& name, bool visible) {
  ActionState& s = actions_[name];
  s.visible = visible;
  view_.applyAction(name, s);
}

// ---- Selection ----------------------------------------------------------

int ListCommands::FirstSelected(int r) const {
  // Rows are numbered from 1. A start below 1 is raised to 1, and a start past the last row finds
  // nothing. -1 means that no selected row exists at or after r.
  if (r < 1) r = 1;
  for (int i = r; i <= list_.rowCount(); ++i)
    if (list_.isSelected(i)) return i;
  return -1;
}

// The mirror of FirstSelected: a start past the end is lowered to the last row, and -1 means no
// selected row exists at or before r.
int ListCommands::LastSelected(int r) const {
  if (r > list_.rowCount()) r = list_.rowCount();
  for (int i = r; i >= 1; --i)
    if (list_.isSelected(i)) return i;
  return -1;
}

// Two forward searches: the second starts just after the first hit, so a single selected row gives
// false.
bool ListCommands::SeveralSelected() const {
  const int first = FirstSelected(1);
  return first != -1 && FirstSelected(first + 1) != -1;
}

// Collects the position tag of every selected row, top to bottom. These are positions in the
// queue, not slots.
std::vector<int> ListCommands::selectedPositions() const {
  std::vector<int> out;
  for (int r = FirstSelected(1); r != -1; r = FirstSelected(r + 1)) out.push_back(list_.row(r).tag);
  return out;
}

// The loading flag makes SelectionChanged ignore whatever the view reports while the rows are
// unselected. The flag is lowered at the end, whatever it was before.
void ListCommands::ClearSelection() {
  cfg_.env.loading = true;
  list_.unselectAll();
  arrowsActive_ = false;
  view_.showArrows(false);
  for (const char* name : kSelectionEntries) set(name, false);
  for (const char* name : kSingleEntries) set(name, false);
  window_.state().selectionKind = kNothingSelected;
  view_.refreshPropertiesPanel();
  cfg_.env.loading = false;
}

// Both tiling entries are first enabled and unchecked. With a single row selected, the entry
// matching the current entry's tiled flag is then checked; with several selected, neither is
// checked.
void ListCommands::EnableSelectionCommands() {
  arrowsActive_ = true;
  view_.showArrows(true);
  for (const char* name : kSelectionEntries) set(name, true);
  set("tiled", true, false);
  set("singleImage", true, false);
  if (SeveralSelected()) {
    for (const char* name : kSingleEntries) set(name, false);
  } else {
    for (const char* name : kSingleEntries) set(name, true);
    // q_.state.entry is the entry that rowClicked last read, so this reflects the clicked row.
    const bool tiled = isSet(q_.state.entry.tiled);
    set(tiled ? "tiled" : "singleImage", true, true);
  }
}

// Nothing is done while the list is loading, while the file is busy, or when the queue is empty.
// Otherwise the selection kind is set to none, one or several, and the properties panel is redrawn
// for it.
void ListCommands::SelectionChanged() {
  if (cfg_.env.loading || q_.state.fileBusy || q_.state.header.count == 0) return;
  const int first = FirstSelected(1);
  if (first == -1) {
    window_.state().selectionKind = kNothingSelected;
    view_.refreshPropertiesPanel();
  } else if (!SeveralSelected()) {
    window_.state().selectionKind = kOneSelected;
    view_.showImageProperties();
  } else {
    window_.state().selectionKind = kSeveralSelected;
    view_.refreshPropertiesPanel();
  }
}

// A row stands for the entry in its slot, whatever position that entry has
// in the file by now.
int ListCommands::slotOfRow(int r) const {
  // A stored slot above 0 is used as it is. Otherwise the slot is looked up from the row's
  // position tag in the current header.
  const ListRow& row = list_.row(r);
  return row.slot > 0 ? row.slot : queue::SlotOf(q_.state.header, row.tag);
}

// Clicks are ignored when the queue is empty, when nothing is selected, or when the row number is
// out of range.
void ListCommands::rowClicked(int r) {
  if (q_.state.header.count == 0 || FirstSelected(1) == -1) return;
  if (r < 1 || r > list_.rowCount()) return;
  // The entry is the one the user saw in the row; if another program has
  // removed it meanwhile, the list catches up and nothing is shown for it.
  const int slot = slotOfRow(r);
  // The slot and path are taken before syncing, because SyncWithFile may rebuild the rows and
  // renumber them.
  const std::string seen = list_.row(r).path;
  // After a rebuild, the clicked row is found again as the one with the same slot and path. If no
  // row matches, the entry is gone and the selection is dropped.
  if (SyncWithFile()) {
    r = 0;
    for (int i = 1; i <= list_.rowCount(); ++i)
      if (slotOfRow(i) == slot && list_.row(i).path == seen) r = i;
    if (r == 0) {
      ClearSelection();
      return;
    }
  }
  // The loading flag is raised while the entry is read and the menus are set, so that
  // SelectionChanged ignores any events fired meanwhile. clickedSlot_ is what positionSelected
  // later works from.
  cfg_.env.loading = true;
  clickedSlot_ = slot;
  clickedRow_ = r;
  queue::ReadEntry(q_.state, cfg_.env.queueFilePath, clickedSlot_);
  EnableSelectionCommands();
  cfg_.env.loading = false;
}

// The selection is brought up to date first, so that the popup opens with menus that match it.
void ListCommands::mouseReleased(bool rightButton) {
  SelectionChanged();
  if (rightButton) view_.showListPopup();
}

void ListCommands::keyReleasedInList() { SelectionChanged(); }

// Space toggles the focused row's selection and is handled at once; other keys wait for
// keyReleasedInList.
void ListCommands::keyPressedInList(ListKey key) {
  if (key == ListKey::Space) SelectionChanged();
  // Arrow keys move a single selection: the list then selects the row it
  // moves to and nothing else.
  if (key == ListKey::Up || key == ListKey::Down) ClearSelection();
}

// Shortcuts apply only on the Images page. They are Delete without Ctrl, Shift+F1 without Ctrl,
// and Ctrl with one of the nine listed letters.
bool ListCommands::mapsKey(const KeyPress& k) const {
  if (window_.state().propertyPage != kImagesPage) return false;
  if (k.key == ListKey::Delete && !k.ctrl) return true;
  if (k.key == ListKey::F1) return k.shift && !k.ctrl;
  if (!k.ctrl) return false;
  switch (k.key) {
    case ListKey::A: case ListKey::D: case ListKey::E: case ListKey::O: case ListKey::Q:
    case ListKey::R: case ListKey::S: case ListKey::T: case ListKey::W:
      return true;
    default:
      return false;
  }
}

// Returns true for every key that mapsKey accepts, even when the command behind it is disabled, so
// that such keys never reach the list.
bool ListCommands::keyMap(const KeyPress& k) {
  if (!mapsKey(k)) return false;
  if (k.key == ListKey::Delete && !k.ctrl) {
    // Delete acts only when a row is selected, whereas Ctrl+D depends on the deleteImage entry's
    // enabled state.
    if (FirstSelected(1) != -1) deleteCommand();
    return true;
  }
  if (k.key == ListKey::F1 && k.shift && !k.ctrl) {
    about();
    return true;
  }
  if (!k.ctrl) return false;
  switch (k.key) {
    case ListKey::A: AddImageCommand(); return true;
    case ListKey::D:
      if (action("deleteImage").enabled) deleteCommand();
      return true;
    case ListKey::E:
      if (action("editImage").enabled) editImage();
      return true;
    case ListKey::O: setDefaultPosition(); return true;
    case ListKey::Q: changeQueue(); return true;
    case ListKey::R: random(); return true;
    case ListKey::S: sequential(); return true;
    case ListKey::T: viewThumbnails(); return true;
    case ListKey::W:
      if (action("positionSelected").enabled) positionSelected();
      return true;
    default: return false;
  }
}

// ---- Rows ----------------------------------------------------------------

std::string ListCommands::rowText(const QueueEntry& e) const {
  // Blanks are trimmed from the path. With truncation on, everything up to and including the last
  // slash is dropped, e.g. "/pics/a.jpg" becomes "a.jpg"; a path with no slash is kept whole.
  std::string path = trimBlanks(e.path);
  if (isSet(cfg_.values.truncateFileName)) {
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
  }
  return path;
}

// The row's icon comes from the entry's own resize data measured against the queue header's
// defaults, so it can change when those defaults change.
Int16 ListCommands::fitStatusOf(const QueueEntry& e) const {
  return imaging::FitStatus(imaging::FitEntryOf(e), imaging::FitDefaultsOf(q_.state.header));
}

// Filling is skipped while it is running or already done. The callback appends each entry with its
// position, its slot and its trimmed path, which are what rows are later matched by.
void ListCommands::FillQueueList() {
  queue::QueueState& st = q_.state;
  if (st.listFilling || st.listFilled) return;
  // The rows come from the file's order as it is now, not from what this
  // window last knew of it.
  if (auto read = queue::ReadCurrentHeader(st, cfg_.env.queueFilePath); read.header) st.header = *read.header;
  showFilling(true);
  queue::FillQueueList(q_, [this](int position, int slot, const QueueEntry& e) {
    list_.appendRow({rowText(e), fitStatusOf(e), position, slot, trimBlanks(e.path)});
  });
  // The file's stamp is recorded right after the fill, so the next SyncWithFile sees nothing new
  // unless the file changes again.
  syncedStamp_ = stampOf(cfg_.env.queueFilePath);
  syncedPath_ = cfg_.env.queueFilePath;
  list_.flush();
  showFilling(false);
}

// The entries that would change the queue or its rows are hidden while filling, and shown again
// afterwards.
void ListCommands::showFilling(bool filling) {
  for (const char* name : kFillHidden) setVisible(name, !filling);
  view_.showFilling(filling);
}

// Rows with no slot are skipped. Rows whose record cannot be read or decoded keep their old icon.
// If the file cannot be opened at all, no icon changes, but the pointer is still restored.
void ListCommands::RefreshListIcons() {
  setPointer(queue::Pointer::Hourglass);
  // One open file for the whole walk: a queue of thousands of entries is
  // read in one pass, as the list fill does.
  if (auto file = queue::RecordFile::open(cfg_.env.queueFilePath, queue::RecordFile::Mode::Read)) {
    for (int r = 1; r <= list_.rowCount(); ++r) {
      const int slot = slotOfRow(r);
      if (slot < 1) continue;
      auto bytes = file->readRecord(queue::layout::slotOffset(static_cast<size_t>(slot)),
                                    queue::layout::kEntryRecordSize, queue::layout::kEntryRecordSize);
      auto entry = bytes ? queue::DecodeEntry(*bytes) : std::nullopt;
      if (entry) list_.setIcon(r, fitStatusOf(*entry));
    }
  }
  setPointer(queue::Pointer::Normal);
}

// The file is synced first so that rows name current slots. Rows whose slot now holds another path
// are skipped silently (done is false but err stays 0). A row with an empty path is edited without
// that check. The first real write error is reported and ends the walk. q_.state.entry ends up as
// the last entry edited.
void ListCommands::editSelectedEntries(const std::function<void(QueueEntry&)>& change, bool setIcons) {
  SyncWithFile();
  for (int r = FirstSelected(1); r != -1; r = FirstSelected(r + 1)) {
    const int slot = slotOfRow(r);
    const std::string expected = list_.row(r).path;
    int err = 0;
    // Only while the slot still holds the row's file: a slot another
    // program emptied and filled again holds someone else's entry.
    const bool done = queue::EditEntry(
        cfg_.env.queueFilePath, slot,
        [&](QueueEntry& e) {
          if (!expected.empty() && trimBlanks(e.path) != expected) return false;
          change(e);
          q_.state.entry = e;
          return true;
        },
        &err);
    if (done && setIcons) list_.setIcon(r, fitStatusOf(q_.state.entry));
    if (!done && err != 0) {
      reportWriteError(err);
      break;
    }
  }
}

// Returns true only when the header edit is Done. Any other outcome is reported as an error, the
// header is read again, and the order, gamma and default-tiling displays are reset from what the
// file holds.
bool ListCommands::writeHeader(const std::function<void(QueueHeader&)>& change) {
  int err = 0;
  const EditOutcome o = queue::EditHeader(
      q_.state, cfg_.env.queueFilePath,
      [&](QueueHeader& h, queue::RecordFile&) {
        change(h);
        return true;
      },
      &err);
  if (o == EditOutcome::Done) return true;
  // The file keeps what it had; so do the window's menus.
  reportWriteError(err);
  if (auto read = queue::ReadCurrentHeader(q_.state, cfg_.env.queueFilePath); read.header) {
    q_.state.header = *read.header;
    const QueueHeader& h = q_.state.header;
    showOrder(h.order == 1, h.order == 1 && isSet(h.startWithFirst));
    showGamma(isSet(h.gammaCorrect));
    q_.newEntry.tiled = isSet(h.defaultTiled);
  }
  return false;
}

// An error number of 0 is reported as EIO, so the user always gets a message.
void ListCommands::reportWriteError(int err) {
  setPointer(queue::Pointer::Normal);
  queue::ReportFileError(dialogs_.boxes(), queue::FileErrorNumberFromErrno(err ? err : EIO),
                         cfg_.env.queueFilePath);
}

// ---- Commands --------------------------------------------------------------

void ListCommands::AddImageCommand() {
  // The selection is cleared first, so the file chooser starts with no row selected.
  if (locked()) return;
  ClearSelection();
  // The chooser is modal and raises the flag only for its own set-up: while
  // the user picks, the flag is down so that its type list, name box and
  // "Auto Preview" act. Adding the chosen files raises it again.
  auto choice = dialogs_.chooseImagesToAdd(q_.state.imageFolder, q_.newEntry.tiled);
  // Cancelling, or choosing no files, leaves the tiling choice for new entries unchanged.
  if (!choice || choice->files.empty()) return;
  q_.newEntry.tiled = choice->tiled;
  view_.redraw();
  queue::AddChosenFiles(q_, choice->files);
}

// Refused until the rows have been filled. Opening the browser clears the selection and sets the
// window's thumbnailsOpen flag.
void ListCommands::viewThumbnails() {
  if (!q_.state.listFilled) {
    dialogs_.boxes().message(kThumbnailRefusal);
    return;
  }
  ClearSelection();
  window_.state().thumbnailsOpen = true;
  dialogs_.showThumbnails();
}

void ListCommands::deleteCommand() {
  if (locked()) return;
  DeleteSelected();
}

// The entry asked about is the focus row's when that row is selected, and otherwise the first
// selected row's. Only that one entry's path is checked to decide whether to ask.
void ListCommands::DeleteSelected() {
  // Rows whose entries another program removed go first, unasked.
  SyncWithFile();
  int current = list_.focusRow();
  if (current < 1 || current > list_.rowCount() || !list_.isSelected(current)) current = FirstSelected(1);
  if (current == -1) return;
  std::string path;
  if (queue::ReadEntry(q_.state, cfg_.env.queueFilePath, slotOfRow(current))) path = trimBlanks(q_.state.entry.path);
  queue::DeleteChoice choice = queue::DeleteChoice::QueueOnly;
  // The question is asked only for a non-empty path when FileExists returns -1; otherwise entries
  // are removed from the queue only. Cancel stops before anything is deleted.
  if (!path.empty() && queue::FileExists(path) == -1) {
    choice = dialogs_.askDelete(path);
    if (choice == queue::DeleteChoice::Cancel) return;
  }
  // The entries of the selected rows, each by its slot and file: the file
  // is asked for them under its lock, wherever they stand in it by then.
  std::vector<std::pair<int, std::string>> doomed;
  // Rows are collected from the bottom up, each as its slot and its path, so that DeleteSlot can
  // find each entry wherever it stands once the file is locked.
  for (int r = LastSelected(list_.rowCount()); r != -1; r = LastSelected(r - 1))
    doomed.emplace_back(slotOfRow(r), list_.row(r).path);
  setPointer(queue::Pointer::Hourglass);
  cfg_.env.loading = true;
  int error = 0;
  // An entry that is not removed but reports no error is passed over. The first real error ends
  // the loop, and it is reported only after the rows are rebuilt.
  for (const auto& [slot, expected] : doomed) {
    const queue::DeleteResult done = queue::DeleteSlot(q_, slot, expected, choice);
    if (!done.removed && done.error != 0) {
      error = done.error;
      break;
    }
  }
  setPointer(queue::Pointer::Normal);
  ClearSelection();
  cfg_.env.loading = false;
  // Whatever happened, the rows show what the file holds.
  syncedStamp_ = {};
  SyncWithFile();
  if (error != 0) reportWriteError(error);
}

// Does nothing when truncation is already on, so choosing the checked entry again does not rebuild
// the rows.
void ListCommands::fileNameOnly() {
  if (locked()) return;
  if (cfg_.env.loading || isSet(cfg_.values.truncateFileName)) return;
  cfg_.values.truncateFileName = toFlag16(true);
  SetListDetails();
}

void ListCommands::fullPathAndFileName() {
  if (locked()) return;
  if (cfg_.env.loading || !isSet(cfg_.values.truncateFileName)) return;
  cfg_.values.truncateFileName = toFlag16(false);
  SetListDetails();
}

// Both entries stay enabled and exactly one of them is checked.
void ListCommands::showListDetailsState() {
  const bool truncate = isSet(cfg_.values.truncateFileName);
  set("fileNameOnly", true, truncate);
  set("fullPath", true, !truncate);
}

// The rows are thrown away and marked unfilled. They are refilled at once only if the Images page
// is shown; otherwise the next fill builds them. The choice is then stored as "True" or "False".
void ListCommands::SetListDetails() {
  const bool truncate = isSet(cfg_.values.truncateFileName);
  showListDetailsState();
  list_.clearRows();
  q_.state.listFilled = false;
  if (view_.imagesPageShown()) FillQueueList();
  // The rows are new: whatever was selected before names nothing now.
  ClearSelection();
  settings::WriteOwnSetting(cfg_.registry, cfg_.env, "TruncateFileName", truncate ? "True" : "False");
}

void ListCommands::startNewQueue() { queue::StartNewQueue(q_); }
void ListCommands::changeQueue() { queue::ChangeQueue(q_); }

void ListCommands::clearQueueCommand() {
  if (locked()) return;
  ClearQueue();
}

void ListCommands::saveQueueAsCommand() { SaveQueueAs(); }

void ListCommands::deleteQueueCommand() {
  if (locked()) return;
  DeleteQueue();
}

void ListCommands::temporaryFolder() { dialogs_.temporaryFolder(); }
void ListCommands::exit() { view_.closeWindow(); }

// The file is rewritten only when the answer differs from the rules held in memory. The callback
// also declines when the file already holds the answer. The icons are recomputed afterwards in
// every case, because fit status depends on the header's defaults.
void ListCommands::defaultResizeOptions() {
  if (cfg_.env.loading || q_.state.fileBusy) return;
  const DefaultResize before = DefaultResizeOf(q_.state.header);
  if (auto chosen = dialogs_.askDefaultResize(before); chosen && !(*chosen == before)) {
    // The window's dialog stores the rules itself as it closes: the file is
    // written again only when it does not hold them yet.
    queue::EditHeader(q_.state, cfg_.env.queueFilePath, [&](QueueHeader& h, queue::RecordFile&) {
      if (DefaultResizeOf(h) == *chosen) return false;
      ApplyDefaultResize(h, *chosen);
      return true;
    });
  }
  view_.redraw();
  RefreshListIcons();
  view_.refreshPropertiesPanel();
}

void ListCommands::resizeSelectedCommand() {
  ResizeSelected();
  view_.refreshPropertiesPanel();
}

// Works on the queue's default sound and passes no positions; soundsForSelected below syncs first
// and passes the positions of the selected rows.
void ListCommands::defaultSound() {
  if (locked()) return;
  dialogs_.soundOptions(1, {});
  view_.refreshPropertiesPanel();
}

void ListCommands::soundsForSelected() {
  SyncWithFile();
  dialogs_.soundOptions(2, selectedPositions());
  view_.refreshPropertiesPanel();
}

// The argument numbering is the reverse of the header's: SetDisplayOrder(2) means sequential,
// which the header stores as order 1.
void ListCommands::sequential() {
  if (locked()) return;
  SetDisplayOrder(2);
}

void ListCommands::random() {
  if (locked()) return;
  SetDisplayOrder(1);
}

// Toggles the order. With header order 1 (sequential), SetDisplayOrder(1) switches to random; with
// order 2, SetDisplayOrder(2) switches to sequential.
void ListCommands::orderPictureReleased() {
  if (locked()) return;
  SetDisplayOrder(q_.state.header.order == 1 ? 1 : 2);
}

// "Start with first" is enabled only in sequential order, and it shows as checked only there.
void ListCommands::showOrder(bool sequentialOrder, bool startWithFirst) {
  set("random", true, !sequentialOrder);
  set("sequential", true, sequentialOrder);
  set("startWithFirst", sequentialOrder, sequentialOrder && startWithFirst);
  view_.showOrderPicture(sequentialOrder);
}

// The menus and the in-memory header change before the write. If the write fails, writeHeader
// reloads the file's header and resets the menus from it.
void ListCommands::SetDisplayOrder(int order) {
  const bool seq = order == 2;
  showOrder(seq, isSet(q_.state.header.startWithFirst));
  q_.state.header.order = seq ? 1 : 2;
  writeHeader([&](QueueHeader& h) { h.order = seq ? 1 : 2; });
}

// The entry keeps its enabled state. Turning the option on also resets the saved position to 0,
// both in memory and in the file.
void ListCommands::toggleStartWithFirst() {
  if (locked()) return;
  const bool on = !isSet(q_.state.header.startWithFirst);
  set("startWithFirst", action("startWithFirst").enabled, on);
  if (on) q_.state.currentPosition = 0;
  writeHeader([&](QueueHeader& h) {
    h.startWithFirst = toFlag16(on);
    if (on) h.position = 0;
  });
}

void ListCommands::setDefaultPosition() {
  if (locked()) return;
  dialogs_.defaultOrigin();
  view_.refreshPropertiesPanel();
}

// clickedSlot_ below 1 means no row has been clicked yet. The dialog receives the slot's current
// position as well as the slot.
void ListCommands::positionSelected() {
  if (clickedSlot_ < 1) return;
  dialogs_.positionImage(queue::PositionOfSlot(q_.state.header, clickedSlot_), clickedSlot_);
}

// With rows selected, the choice is written to each selected entry. With nothing selected, it
// becomes the default for new entries and is stored in the header.
void ListCommands::tilingChosen(bool tiled) {
  if (cfg_.env.loading) return;
  set("tiled", action("tiled").enabled, tiled);
  set("singleImage", action("singleImage").enabled, !tiled);
  if (window_.state().selectionKind != kNothingSelected) {
    SetTilingOfSelected(tiled);
  } else {
    q_.newEntry.tiled = tiled;
    writeHeader([&](QueueHeader& h) { h.defaultTiled = toFlag16(tiled); });
  }
}

// Ignored while loading or while the file is busy. The icons of the edited rows are refreshed.
void ListCommands::SetTilingOfSelected(bool tiled) {
  if (cfg_.env.loading || q_.state.fileBusy) return;
  setPointer(queue::Pointer::Hourglass);
  editSelectedEntries([&](QueueEntry& e) { e.tiled = toFlag16(tiled); }, true);
  view_.refreshPropertiesPanel();
  setPointer(queue::Pointer::Normal);
}

// The dialog starts from the last entry read, which is the clicked one. The same answer is then
// written to every selected entry whose slot still holds its file.
void ListCommands::ResizeSelected() {
  if (FirstSelected(1) == -1 || cfg_.env.loading || q_.state.fileBusy) return;
  auto chosen = dialogs_.askResize(q_.state.entry);
  if (!chosen) return;
  editSelectedEntries(
      [&](QueueEntry& e) {
        e.resizeMethod = chosen->method;
        e.resizeTarget = chosen->target;
        e.fixedWidth = chosen->width;
        e.fixedHeight = chosen->height;
      },
      true);
}

// Turning correction off needs no question. Turning it on asks first, and it stays off unless the
// dialog confirms.
void ListCommands::correctScreenGamma() {
  if (locked()) return;
  if (cfg_.env.loading) return;
  bool on = isSet(q_.state.header.gammaCorrect);
  on = on ? false : dialogs_.askGamma();
  set("correctGamma", true, on);
  writeHeader([&](QueueHeader& h) { h.gammaCorrect = toFlag16(on); });
}

void ListCommands::showGamma(bool on) {
  set("correctGamma", true, on);
  view_.queueObserver().showGamma(on);
}

void ListCommands::helpTopics() { view_.showHelpTopics(); }
void ListCommands::about() { dialogs_.about(); }
void ListCommands::selectNone() { ClearSelection(); }
void ListCommands::editImage() { view_.editSelectedImage(); }
void ListCommands::relinkImage() {
  SyncWithFile();
  queue::RelinkSelected(q_, selectedPositions());
}

// With nothing selected, a click on either caption opens the default origin dialog. Index 0 edits
// X and any other index edits Y.
void ListCommands::originCaptionClicked(int index) {
  if (window_.state().selectionKind == kNothingSelected) {
    setDefaultPosition();
    return;
  }
  if (q_.state.header.count == 0 || cfg_.env.loading) return;
  const bool x = index == 0;
  const std::string prompt =
      x ? "Input a new X value for the image selected.  This value will determine the left edge of the image.  "
          "A value of zero will center the image horizontally."
        : "Input a new Y value for the image selected.  This value will determine the top edge of the image.  "
          "A value of zero will center the image vertically.";
  const Int16 proposed = x ? q_.state.entry.originX : q_.state.entry.originY;
  auto answer = dialogs_.boxes().input(prompt, cfg_.env.programTitle, plainNumber(proposed));
  // Cancel keeps the origins as they are; an empty answer means the centre.
  if (!answer) return;
  std::string text = *answer;
  // Values beyond ±32000 are clamped, together with the text shown, e.g. 40000 becomes 32000. A
  // value that does not fit Int16 becomes 0, and 0 is shown as "Center". Other answers are shown
  // as typed. The icons are not refreshed for origin changes.
  double number = leadingNumber(text);
  if (number > 32000) {
    number = 32000;
    text = "32000";
  } else if (number < -32000) {
    number = -32000;
    text = "-32000";
  }
  const Int16 v = toInt16(number).value_or(0);
  if (v == 0) text = "Center";
  view_.showOriginCaption(index, (x ? "X: " : "Y: ") + text);
  editSelectedEntries(
      [&](QueueEntry& e) {
        if (x) e.originX = v;
        else e.originY = v;
      },
      false);
  view_.refreshPropertiesPanel();
}

// ---- Moving rows -----------------------------------------------------------

void ListCommands::setTimer3(bool running, int interval) {
  timer3Running_ = running;
  timer3Interval_ = interval;
  view_.setTimer3(running, interval);
}

// Ignored unless a selection has enabled the arrows. An interval of 1 ms makes the first step come
// almost at once.
void ListCommands::arrowPressed(int direction) {
  if (!arrowsActive_ || locked()) return;
  moveDirection_ = direction;
  firstStepPending_ = true;
  setTimer3(true, 1);
}

// The timer is stopped and the direction reset to -1, so that later ticks move nothing.
void ListCommands::arrowReleased() {
  // A quick click (a touchpad tap) can end before the first tick has come:
  // it still moves one step.
  if (firstStepPending_ && moveDirection_ != -1) timer3Tick();
  firstStepPending_ = false;
  moveDirection_ = -1;
  setTimer3(false, timer3Interval_);
}

// The timer is stopped during the move, and MoveSelected restarts it for directions 0 and 1. f is
// taken before the move, so row f-1 or f+1 is where the first selected row has gone.
void ListCommands::timer3Tick() {
  firstStepPending_ = false;
  setTimer3(false, timer3Interval_);
  const int f = FirstSelected(1);
  const int d = moveDirection_;
  MoveSelected(d);
  if (d == 0 && f > 1) {
    view_.processEvents();
    list_.scrollTo(f - 1);
  } else if (d == 1 && f != -1 && f < list_.rowCount()) {
    view_.processEvents();
    list_.scrollTo(f + 1);
  }
  // A release while events ran has stopped the timer; the interval still
  // steps on, and the next press sets it back to 1 ms.
  if (timer3Interval_ == 1) setTimer3(timer3Running_, 500);
  else if (timer3Interval_ == 500) setTimer3(timer3Running_, 50);
}

// Text, icon, slot and path change places, but position tags stay with their rows; the in-memory
// header swaps the two positions as well. Selection is not touched here.
void ListCommands::exchangeRows(int a, int b) {
  const ListRow ra = list_.row(a), rb = list_.row(b);
  list_.setTextAndIcon(a, rb.text, rb.icon);
  list_.setTextAndIcon(b, ra.text, ra.icon);
  list_.setEntryOf(a, rb.slot, rb.path);
  list_.setEntryOf(b, ra.slot, ra.path);
  queue::ExchangePositions(q_.state.header, ra.tag, rb.tag);
}

// d 0 moves the selected rows up and d 1 moves them down; any other value moves nothing. Syncing
// first makes sure the slots used match the file.
void ListCommands::MoveSelected(int d) {
  SyncWithFile();
  cfg_.env.loading = true;
  const QueueHeader before = q_.state.header;
  // The exchanges of this step, by the slots they concern, so that they can
  // be made again on the header as the file holds it.
  std::vector<std::pair<int, int>> swaps;
  std::vector<std::pair<int, int>> rowSwaps;
  auto exchange = [&](int a, int b) {
    swaps.emplace_back(slotOfRow(a), slotOfRow(b));
    rowSwaps.emplace_back(a, b);
    exchangeRows(a, b);
    list_.setSelected(b, true);
    list_.setSelected(a, false);
  };
  // p is the row where the previous selected row ended. A selected row at the top, or one right
  // below p, stays where it is, because the row above it is blocked. Example: with rows 1 and 3
  // selected, row 1 stays and row 3 swaps with row 2, leaving rows 1 and 2 selected.
  if (d == 0) {
    int i = 1, p = -1;
    while (i > 0) {
      const int c = FirstSelected(i);
      if (c == -1) break;
      if (c < 2 || c - p < 2) {
        i = c + 1;
        p = c;
      } else {
        exchange(c, c - 1);
        p = c - 1;
        i = c;
      }
    }
  } else if (d == 1) {
    // The mirror of the upward walk from the bottom. Example with n=5 and rows 4 and 5 selected:
    // row 5 sets p=5 and stays, and row 4 stays because p-c is 1.
    const int n = list_.rowCount();
    int i = n, p = n + 1;
    while (i > 0) {
      const int c = LastSelected(i);
      if (c == -1) break;
      if (c == n) p = n;
      if (c >= n || p - c < 2) {
        i = c - 1;
        p = c;
      } else {
        exchange(c, c + 1);
        p = c + 1;
        i = c;
      }
    }
  }
  if (d == 0 || d == 1) setTimer3(true, timer3Interval_);
  int err = 0;
  // The swaps are replayed by slot on the header that the file holds. A slot with no position (0),
  // or a failed exchange, declines the whole edit, so the file's order is never partly changed.
  const EditOutcome outcome = queue::EditHeader(
      q_.state, cfg_.env.queueFilePath,
      [&](QueueHeader& h, queue::RecordFile&) {
        for (auto [slotA, slotB] : swaps) {
          const int a = queue::PositionOfSlot(h, slotA), b = queue::PositionOfSlot(h, slotB);
          if (a == 0 || b == 0 || !queue::ExchangePositions(h, a, b)) return false;
        }
        return true;
      },
      &err);
  if (outcome != EditOutcome::Done) {
    // The file keeps its order, so the rows go back to what it holds.
    q_.state.header = before;
    // Undone in reverse order, which puts every row and its selection back where they were before
    // this step.
    for (auto it = rowSwaps.rbegin(); it != rowSwaps.rend(); ++it) {
      const auto [a, b] = *it;
      const ListRow ra = list_.row(a), rb = list_.row(b);
      list_.setTextAndIcon(a, rb.text, rb.icon);
      list_.setTextAndIcon(b, ra.text, ra.icon);
      list_.setEntryOf(a, rb.slot, rb.path);
      list_.setEntryOf(b, ra.slot, ra.path);
      list_.setSelected(a, true);
      list_.setSelected(b, false);
    }
  }
  cfg_.env.loading = false;
  // Only a real failure stops the repeat and is reported. A declined edit just reverts the rows
  // silently.
  if (outcome == EditOutcome::Failed) {
    // Holding the arrow would only repeat the failure.
    arrowReleased();
    reportWriteError(err);
  }
}

// ---- Dropped files -----------------------------------------------------------

void ListCommands::AddDroppedFiles(const std::vector<std::string>& paths) {
  // The shared path parts are reset and refilled for each file before it is added. The queue-full
  // check runs before each file, so the files that remain are dropped once the limit is reached.
  queue::QueueState& st = q_.state;
  setPointer(queue::Pointer::Hourglass);
  dialogs_.showMessageWindow("");
  for (const std::string& path : paths) {
    st.pathParts = queue::PathParts{};
    queue::SplitPath(path, st.pathParts);
    std::string ext = st.pathParts.extension;
    const int type = queue::ImageTypeOf(ext);
    if (st.header.count >= queue::kMaxEntries) {
      queue::ShowQueueFull(q_);
      break;
    }
    dialogs_.showMessageWindow("Loading " + st.pathParts.baseName);
    // Only files with a known image type (above 0) are added, and the queue label is updated after
    // each successful addition.
    if (type > 0 && queue::AddImage(q_) == queue::kAdded)
      queue::ShowQueueLabel(q_, queue::QueueBaseName(cfg_.env.queueFilePath), st.header.count);
  }
  dialogs_.closeMessageWindow();
  setPointer(queue::Pointer::Normal);
}

// ---- Observer ----------------------------------------------------------------

void ListCommands::showQueueLabel(const std::string& caption) { view_.queueObserver().showQueueLabel(caption); }
void ListCommands::setPointer(queue::Pointer p) { view_.queueObserver().setPointer(p); }

void ListCommands::pointQueueFileList(const std::string& folder) {
  queueFolder_ = folder;
  view_.queueObserver().pointQueueFileList(folder);
}

void ListCommands::emptyQueueList() { list_.clearRows(); }

void ListCommands::showQueueWideProperties() {
  window_.state().selectionKind = kNothingSelected;
  view_.refreshPropertiesPanel();
}

void ListCommands::refillListIfShowing() {
  if (view_.imagesPageShown()) FillQueueList();
}

// A temporary entry carries only the path, so that rowText applies the current truncation setting.
void ListCommands::appendListItem(int position, int slot, const std::string& path, Int16 fitStatus) {
  QueueEntry e;
  e.path = path;
  list_.appendRow({rowText(e), fitStatus, position, slot, trimBlanks(path)});
  list_.flush();
}

// Matches by slot when one is given, and by position tag otherwise. Only the first matching row is
// removed.
void ListCommands::removeListItem(int position, int slot) {
  for (int r = 1; r <= list_.rowCount(); ++r)
    if (slot > 0 ? slotOfRow(r) == slot : list_.row(r).tag == position) {
      list_.removeRow(r);
      return;
    }
}

// ---- Keeping up with the file ------------------------------------------------

ListCommands::FileStamp ListCommands::stampOf(const std::string& path) {
  // A failed stat gives the empty stamp. The stamp combines size, modification time in nanoseconds
  // and inode, so a file replaced under the same name also counts as changed.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  // File times advance in the kernel's coarse ticks, so two writes close
  // together can leave the same time: a time this fresh proves nothing, and
  // the file is compared again next time.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  const long long nowNs = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  // Example: a write 50 ms before the check returns the empty stamp, so SyncWithFile reads the
  // header again the next time too.
  if (nowNs - mtime < 100000000LL) return {};
  return {static_cast<long long>(st.st_size), mtime, static_cast<long long>(st.st_ino)};
}

// The rows match only if there are as many rows as entries, and each row's tag equals its row
// number and its slot equals the header's slot for that position. Rows with an empty path skip the
// path check. A file that cannot be opened or read counts as matching.
bool ListCommands::rowsMatch(const QueueHeader& h) const {
  if (list_.rowCount() != h.count) return false;
  for (int r = 1; r <= list_.rowCount(); ++r)
    if (list_.row(r).tag != r || slotOfRow(r) != queue::SlotOf(h, r)) return false;
  // A slot that another program emptied and filled again holds another file
  // at the same place: the paths tell.
  auto file = queue::RecordFile::open(cfg_.env.queueFilePath, queue::RecordFile::Mode::Read);
  if (!file) return true;
  for (int r = 1; r <= list_.rowCount(); ++r) {
    const ListRow& row = list_.row(r);
    if (row.path.empty()) continue;
    // Only the path field at the start of each record is read.
    auto bytes = file->readRecord(queue::layout::slotOffset(static_cast<size_t>(slotOfRow(r))),
                                  queue::layout::kPathWidth, queue::layout::kEntryRecordSize);
    if (!bytes) return true;  // unreadable now: nothing to go by
    if (trimBlanks(std::string(bytes->begin(), bytes->end())) != row.path) return false;
  }
  return true;
}

// Returns true only when the rows were rebuilt. A skip needs the same path, the same stamp and a
// usable stamp with size 0 or more, so a fresh or failed stamp always leads to a new read of the
// header.
bool ListCommands::SyncWithFile() {
  queue::QueueState& st = q_.state;
  if (st.listFilling || st.fileBusy) return false;
  const std::string path = cfg_.env.queueFilePath;
  const FileStamp stamp = stampOf(path);
  if (path == syncedPath_ && stamp == syncedStamp_ && stamp.size >= 0) return false;
  const queue::HeaderRead read = queue::ReadCurrentHeader(st, path);
  // A file that cannot be read now is left alone; the next write says why.
  if (!read.header) return false;
  const QueueHeader& h = *read.header;
  const QueueHeader before = st.header;
  // Rows that were never filled cannot be out of date, so only a filled list is compared with the
  // file.
  const bool rowsStand = !st.listFilled || rowsMatch(h);
  st.header = h;
  syncedStamp_ = stamp;
  syncedPath_ = path;
  // The order and gamma displays change only when the file's values differ from those held before.
  if (h.order != before.order || h.startWithFirst != before.startWithFirst)
    showOrder(h.order == 1, h.order == 1 && isSet(h.startWithFirst));
  if (h.gammaCorrect != before.gammaCorrect) showGamma(isSet(h.gammaCorrect));
  if (rowsStand) {
    if (!st.listFilled && h.count != before.count)
      queue::ShowQueueLabel(q_, queue::QueueBaseName(path), 0);
    return false;
  }
  remakeRows();
  return true;
}

// Each selected row is remembered as its slot and path, the focus by its slot and the view by its
// top row. The loading flag is raised so that the rebuild fires no selection handling, and it is
// restored afterwards.
void ListCommands::remakeRows() {
  // An entry is the same entry while its slot holds the same file; a slot
  // emptied and filled again by another program holds another entry.
  std::set<std::pair<int, std::string>> selected;
  for (int r = FirstSelected(1); r != -1; r = FirstSelected(r + 1))
    selected.emplace(slotOfRow(r), list_.row(r).path);
  const int focus = list_.focusRow() >= 1 && list_.focusRow() <= list_.rowCount() ? slotOfRow(list_.focusRow()) : 0;
  const int top = list_.topRow();
  const bool wasLoading = cfg_.env.loading;
  cfg_.env.loading = true;
  list_.clearRows();
  q_.state.listFilled = false;
  FillQueueList();
  int kept = 0;
  for (int r = 1; r <= list_.rowCount(); ++r) {
    const int slot = slotOfRow(r);
    if (slot == focus) list_.setFocusRow(r);
    if (selected.count({slot, list_.row(r).path})) {
      list_.setSelected(r, true);
      ++kept;
    }
  }
  // The old top row is clamped to the new row count.
  if (top >= 1) list_.setTopRow(std::min(top, list_.rowCount()));
  cfg_.env.loading = wasLoading;
  // The clicked entry, or every selected one, gone: nothing is selected.
  const bool clickedGone = clickedSlot_ > 0 && queue::PositionOfSlot(q_.state.header, clickedSlot_) == 0;
  // When every selected entry has vanished, or the one clicked entry is gone, the selection is
  // dropped. Otherwise clickedRow_ is found again (0 if its slot has no row) and the selection
  // kind is recomputed.
  if ((!selected.empty() && kept == 0) || (window_.state().selectionKind == kOneSelected && clickedGone)) {
    ClearSelection();
  } else if (!selected.empty()) {
    clickedRow_ = 0;
    for (int r = 1; r <= list_.rowCount(); ++r)
      if (slotOfRow(r) == clickedSlot_) clickedRow_ = r;
    SelectionChanged();
  }
}

// Does something only while full paths are shown; with truncation on, the call is ignored.
void ListCommands::rebuildList() {
  if (!isSet(cfg_.values.truncateFileName)) SetListDetails();
}

// Pending rows are flushed to the list before the view handles waiting events.
void ListCommands::processEvents() {
  list_.flush();
  view_.processEvents();
}

}  // namespace lumadex::config
