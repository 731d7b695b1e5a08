// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The configuration window: toolbar pictures, the drawn monitor with the
// live pane, the tab strip over four pages, the queue label, the OK button
// and the menus. Its rules live in ConfigWindowCore; this class lays the
// widgets out, forwards their events and draws.
#pragma once

#include <QFileSystemWatcher>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/list_commands.h"
#include "config/settings_pages.h"
#include "config/ui/chooser_dialog.h"
#include "config/ui/click_label.h"
#include "config/ui/properties_panel_widget.h"
#include "config/ui/kept_image.h"
#include "config/ui/settings_page_widgets.h"
#include "config/ui/queue_list_widget.h"
#include "config/ui/tab_strip.h"
#include "config/ui/window_dialogs.h"
#include "config/window_core.h"
#include "platform/dialogs.h"
#include "queue/context.h"
#include "queue/observer.h"

namespace lumadex::platform {
class HelpHolder;
class SoundPlayer;
}

namespace lumadex::config::ui {

struct ConfigWindowServices {
  Environment& env;
  settings::SettingsValues& values;
  queue::QueueState& queue;
  imaging::ImageWorkFlags& work;
  CloseTries& closeTries;
  const platform::Registry& registry;
  platform::Dialogs& boxes;
  std::string profilePath;
  WindowTitled windowTitled;
  // Starts the live preview in the pane, given the pane's X window id.
  std::function<void(unsigned long)> startPanePreview;
  // Starts a program on its own (the external editor); failures are silent.
  std::function<void(const std::vector<std::string>&)> startProgram;
  // Tells whether a file exists (the external editor).
  std::function<bool(const std::string&)> fileExists;
  // The help viewer, owned by the caller; may be null.
  platform::HelpHolder* help = nullptr;
  // The dialogs of the queue commands and the queue-file chooser; when
  // null, the window's own stand-ins are used.
  CommandDialogs* commandDialogs = nullptr;
  queue::QueueFileChooser* chooser = nullptr;
  // The file the desktop shows now, so that its wallpaper bitmap is kept.
  std::function<std::string()> currentWallpaper = {};
  // The sound player of the sound chooser, owned by the caller; may be null.
  platform::SoundPlayer* sound = nullptr;
};

// The window's drawing surface: the monitor and the toolbar edges, kept.
// A new palette (the desktop's colours changed) draws them again.
class Backdrop : public QWidget {
 public:
  explicit Backdrop(QWidget* parent);
  KeptImage& image() { return *image_; }
  // Draws the monitor and the toolbar's edges (the window's first paint).
  void drawMonitorAndEdges();

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent* e) override;

 private:
  void clear();
  std::unique_ptr<KeptImage> image_;
  bool drawn_ = false;
};

class ConfigWindow : public QMainWindow, public ConfigView, public ListCommandView, public queue::QueueObserver {
  Q_OBJECT
 public:
  explicit ConfigWindow(ConfigWindowServices services);
  ~ConfigWindow() override;

  // The window's load: controls set from the settings and the queue, the
  // layout in pixels, the page to open on. Call once before show().
  void load();

  // The edit command of the File menu, the list popup and Ctrl+E.
  void editSelectedImage() override;
  // The help topics command (F1, the Help menu, the help picture).
  void showHelpTopics() override;

  ConfigWindowCore& core() { return core_; }
  QWidget* pane() const { return pane_; }
  Backdrop* backdrop() const { return backdrop_; }
  TabStrip* tabStrip() const { return tabStrip_; }
  QFrame* page(int i) const { return pages_[static_cast<size_t>(i)]; }
  QAction* action(const std::string& name) const;
  ListCommands& listCommands() { return *listCommands_; }
  QueueListWidget* queueList() const { return queueList_; }
  QMenu* listPopup() const { return listPopup_; }
  QMenu* queueFilePopup() const { return queueFilePopup_; }
  QTimer& timer3() { return timer3_; }
  PropertiesPanel* propertiesPanel() const { return panel_; }
  // What the image dialogs reach.
  DialogServices dialogServices() const;
  const std::string& editCommand() const { return editCommand_; }

 signals:
  void closed();

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  // The window sees every key before its controls: the keyboard map of
  // the "Images" page.
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // ConfigView.
  void showPage(Int16 page) override;
  void showCompanionState(bool lockHolds) override;
  void flashCompanionNote() override;
  void refreshPropertiesPanel() override;
  void drawTabStrip(Int16 selected) override;
  void firstPaint() override;
  void fillQueueList() override;
  void clearSelection() override;
  void startCloseTimer() override;
  void closeCompanions() override;
  // ListCommandView.
  void applyAction(const std::string& name, const ActionState& state) override;
  void showArrows(bool active) override;
  void showFilling(bool filling) override;
  void showOrderPicture(bool sequential) override;
  void setTimer3(bool running, int intervalMs) override;
  void showListPopup() override;
  void showQueueFilePopup(const std::vector<std::string>& names) override;
  void showImageProperties() override;
  void showOriginCaption(int index, const std::string& text) override;
  void redraw() override;
  bool imagesPageShown() const override;
  bool windowVisible() const override;
  void closeWindow() override;
  void processEvents() override;
  queue::QueueObserver& queueObserver() override { return *this; }
  // QueueObserver.
  void showQueueLabel(const std::string& caption) override;
  void showGamma(bool on) override;
  void setPointer(queue::Pointer p) override;
  void pointQueueFileList(const std::string& folder) override;

  void buildMenus();
  void buildQueueList(QFrame* images);
  void wireCommands();
  void wirePropertiesPanel();
  // Checkable entries show the commands' check marks again after a
  // trigger, which Qt has already toggled.
  void syncChecks();
  void buildToolbar(QWidget* client);
  // Settings and queue loaded, every settings control set, the layout
  // done; ends with the selection cleared, which lowers Loading.
  void initConfigControls();
  // A setting could not be stored: says why with the file error, and shows
  // the stored values in every settings control again.
  void settingNotStored(int error);
  // Places the window and decides whether the edit command is offered.
  void layoutConfigWindow();
  void setNoteColor(QPalette::ColorRole role);
  // Watches the current queue file and its folder; a change there brings
  // the list in line with the file once the window is free to.
  void watchQueueFile();
  void syncWithQueueFile();

  ConfigWindowServices s_;
  PagesContext pagesCtx_;
  SettingsHandlers handlers_;
  ConfigContext coreCtx_;
  ConfigWindowCore core_;
  queue::QueueContext queueCtx_;

  Backdrop* backdrop_ = nullptr;
  ClickLabel* addImage_ = nullptr;
  ClickLabel* sequential_ = nullptr;
  ClickLabel* random_ = nullptr;
  ClickLabel* helpPicture_ = nullptr;
  QWidget* pane_ = nullptr;
  QLabel* stillPicture_ = nullptr;
  QFrame* propertiesFrame_ = nullptr;
  PropertiesPanel* panel_ = nullptr;
  std::unique_ptr<DialogQueueFileChooser> chooser_;
  QLabel* note_ = nullptr;
  TabStrip* tabStrip_ = nullptr;
  std::array<QFrame*, kPageCount> pages_{};
  EntryPage* entryPage_ = nullptr;
  ExitPage* exitPage_ = nullptr;
  EffectsPage* effectsPage_ = nullptr;
  ClickLabel* queueIcon_ = nullptr;
  ClickLabel* queueLabel_ = nullptr;
  QueueListWidget* queueList_ = nullptr;
  std::array<ClickLabel*, 2> arrows_{};          // up, down
  std::array<QLabel*, 2> inactiveArrows_{};
  QMenu* listPopup_ = nullptr;
  QMenu* queueFilePopup_ = nullptr;
  QMenu* listDetailsMenu_ = nullptr;
  std::unique_ptr<QtQueueList> qtList_;
  std::unique_ptr<WindowCommandDialogs> ownDialogs_;
  std::unique_ptr<ListCommands> listCommands_;
  QTimer timer3_;
  bool editorThere_ = false;
  QPushButton* ok_ = nullptr;
  std::map<std::string, QAction*> actions_;
  QTimer companionTimer_;  // Timer1
  QTimer closeTimer_;      // Timer2
  std::string editCommand_;
  std::string queueFolder_;  // the folder whose queue files the queue-file popup offers
  bool paintQueued_ = false;
  QFileSystemWatcher queueWatcher_;
  QTimer syncTimer_;  // gathers the watcher's bursts into one look at the file
};

}  // namespace lumadex::config::ui
