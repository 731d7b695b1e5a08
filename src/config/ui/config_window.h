// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The configuration window: toolbar pictures, the drawn monitor with the
// live pane, the tab strip over four pages, the queue label, the OK button
// and the menus. Its rules live in ConfigWindowCore; this class lays the
// widgets out, forwards their events and draws.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/settings_pages.h"
#include "config/ui/chooser_dialog.h"
#include "config/ui/click_label.h"
#include "config/ui/properties_panel_widget.h"
#include "config/ui/kept_image.h"
#include "config/ui/settings_page_widgets.h"
#include "config/ui/tab_strip.h"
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
  // The sound player of the sound chooser, owned by the caller; may be null.
  platform::SoundPlayer* sound = nullptr;
};

// The window's drawing surface: the monitor and the toolbar edges, kept.
class Backdrop : public QWidget {
 public:
  explicit Backdrop(QWidget* parent);
  KeptImage& image() { return *image_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::unique_ptr<KeptImage> image_;
};

class ConfigWindow : public QMainWindow, public ConfigView, public queue::QueueObserver {
  Q_OBJECT
 public:
  explicit ConfigWindow(ConfigWindowServices services);
  ~ConfigWindow() override;

  // The window's load: controls set from the settings and the queue, the
  // layout in pixels, the page to open on. Call once before show().
  void load();

  // The edit command of the File menu, the list popup and Ctrl+E.
  void editSelectedImage();
  // The help topics command (F1, the Help menu, the help picture).
  void showHelpTopics();

  ConfigWindowCore& core() { return core_; }
  QWidget* pane() const { return pane_; }
  Backdrop* backdrop() const { return backdrop_; }
  TabStrip* tabStrip() const { return tabStrip_; }
  QFrame* page(int i) const { return pages_[static_cast<size_t>(i)]; }
  QAction* action(const std::string& name) const;
  PropertiesPanel* propertiesPanel() const { return panel_; }
  // What the image dialogs reach.
  DialogServices dialogServices() const;
  const std::string& editCommand() const { return editCommand_; }

 signals:
  void closed();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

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
  // QueueObserver.
  void showQueueLabel(const std::string& caption) override;
  void showOrder(bool sequential, bool startWithFirst) override;
  void showGamma(bool on) override;
  void pointQueueFileList(const std::string& folder) override;

  void buildMenus();
  void buildToolbar(QWidget* client);
  // Settings and queue loaded, every settings control set, the layout
  // done; ends with the selection cleared, which lowers Loading.
  void initConfigControls();
  // Places the window and decides whether the edit command is offered.
  void layoutConfigWindow();
  void drawToolbarEdges();
  void setNoteColor(QPalette::ColorRole role);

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
  QLabel* queueIcon_ = nullptr;
  QLabel* queueLabel_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::map<std::string, QAction*> actions_;
  QTimer companionTimer_;  // Timer1
  QTimer closeTimer_;      // Timer2
  std::string editCommand_;
  std::string queueFolder_;  // the folder whose queue files the queue-file popup offers
  bool paintQueued_ = false;
};

}  // namespace lumadex::config::ui
