// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Changing the contents of the current queue: adding image files, removing
// positions, pointing entries at another folder, exchanging two positions,
// and the walk over every entry that fills the window's queue list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "queue/context.h"

namespace lumadex::queue {

enum AddResult : int { kAdded = -1, kNotAdded = 0, kAddFailed = 2 };

// The "6,000 entries" message, with the normal pointer.
void ShowQueueFull(QueueContext& ctx);

// A new entry for `path` with the queue's defaults: the settings' origin,
// the window's tiling, the screen as the fixed size, no sound of its own.
QueueEntry MakeNewEntry(const QueueContext& ctx, const std::string& path);

// Adds the file named by state.pathParts.fullPath at the end of the queue.
// Returns kAdded, kNotAdded (queue full, file missing, path too long, or
// the naming of an untitled queue abandoned) or kAddFailed.
int AddImage(QueueContext& ctx);

// Adds the files of a chooser result: one full path, or the first full
// path followed by further names of the same folder, separated by TABs.
void AddChosenFiles(QueueContext& ctx, const std::string& result);

// The thumbnail browser's add: one existing file of any type (a result
// naming several files adds nothing), the queue label updated, and its
// folder remembered as the image folder in memory and in the header.
// True when the file was added.
bool AddBrowsedImage(QueueContext& ctx, const std::string& path);

// What the delete command removes: nothing, the entry, or the entry and its file.
enum class DeleteChoice { Cancel = 0, QueueOnly = 1, QueueAndDisk = 2 };
// Removes position p (1..Count) and, when asked, the image file. False
// when the entry was not removed (gone already, or the header could not be
// changed).
bool DeleteEntry(QueueContext& ctx, int position, DeleteChoice choice);

struct DeleteResult {
  bool removed = false;
  int position = 0;  // where the entry was when it went
  int error = 0;     // the system's error when the file could not be changed
};
// Removes the entry of `slot` wherever it stands in the file now, while it
// still names `expectedPath` (trimmed; empty: whatever it names), then,
// when asked, moves its image file to the trash. An entry that is gone or
// names another file is left alone (removed false, error 0).
DeleteResult DeleteSlot(QueueContext& ctx, int slot, const std::string& expectedPath, DeleteChoice choice);

// Points the entries of the given positions at `newFolder` (ending in "/"),
// keeping their file names. Entries whose new path would not fit are left
// alone and counted in one message. Returns the number relinked.
int RelinkEntries(QueueContext& ctx, const std::vector<int>& positions, const std::string& newFolder);
// The command "ReLink Image File": asks for the folder, then RelinkEntries.
void RelinkSelected(QueueContext& ctx, const std::vector<int>& positions);

// The position that holds `slot`, or 0 when no position does.
int PositionOfSlot(const QueueHeader& h, int slot);

// Exchanges the order of two positions and writes the header. The entries
// are those this process saw at those positions; when another editor has
// moved them since, they are found where they are now. False when either is
// gone or the header could not be changed.
bool ExchangeOrder(QueueContext& ctx, int a, int b);
// Moves the entry at `from` to `to`, shifting the ones between, in the same way.
bool MoveOrder(QueueContext& ctx, int from, int to);

// Walks every entry of the current queue in position order with the file
// held open, calling onEntry for each (the current entry holds it). Shows
// the label every 200 entries. A damaged or vanished file ends the walk with
// a message. Returns the number of entries walked; does nothing while a
// walk runs or the list is already filled.
using ListEntryFn = std::function<void(int position, int slot, const QueueEntry& entry)>;
int FillQueueList(QueueContext& ctx, const ListEntryFn& onEntry);

}  // namespace lumadex::queue
