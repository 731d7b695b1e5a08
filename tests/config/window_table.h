// SPDX-License-Identifier: GPL-3.0-or-later
// Every window and dialog of the configuration program, in each state that
// changes what it says, for the tests that look at all of them at once
// (text that fits, the dark palette, the accessibility tree).
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/dialog_fixture.h"
#include "config/queue_list.h"
#include "config/ui/chooser_dialog.h"
#include "config/ui/config_window.h"
#include "config/ui/resize_dialogs.h"
#include "config/ui/small_dialogs.h"
#include "config/ui/sound_form.h"
#include "config/ui/thumbnail_window.h"
#include "platform/help_viewer.h"
#include "platform/qt_dialogs.h"
#include "queue/editing.h"

namespace lumadex::config::ui::fixture {

// One window in one state: `open` makes it (shown), `state` then puts it in
// the state named.
struct WindowCase {
  std::string name;
  std::function<QWidget*()> open;
};

// The program's windows over a queue of a few pictures, one of them with a
// long name; the windows are closed and deleted with the fixture.
class AllWindows : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    env.programTitle = "Lumadex32 Image Screen Saver";
    env.screenColorDepth = 24;
    slot = queueWithPicture(164, 123, imaging::Rgb{200, 120, 40}, "a picture with a rather long file name.bmp");
    queueWithPicture(40, 30, imaging::Rgb{20, 120, 240}, "b.bmp");
    help = std::make_unique<platform::HelpHolder>(LUMADEX_BUILD_SUPPORT_DIR "/help");
  }
  void TearDown() override {
    for (auto& w : made) w.reset();
    config.reset();
    help.reset();
    DialogFixture::TearDown();
  }

  ConfigWindow& openConfig(int page) {
    config.reset();
    config = std::make_unique<ConfigWindow>(ConfigWindowServices{
        env, values, queue, work, tries, reg, boxes, "",
        [this](const std::string& t) { return companion.count(t) > 0; }, [](unsigned long) {},
        [](const std::vector<std::string>&) {}, [](const std::string&) { return false; }, help.get()});
    config->load();
    config->show();
    QApplication::processEvents();
    QApplication::processEvents();
    config->core().tabClicked(static_cast<Int16>(page));
    QApplication::processEvents();
    return *config;
  }

  // Keeps a window made by a case until the fixture ends, shown.
  template <typename W>
  W* keep(std::unique_ptr<W> w) {
    W* raw = w.get();
    raw->show();
    QApplication::processEvents();
    made.push_back(std::unique_ptr<QWidget>(w.release()));
    return raw;
  }

  // Every case; `several` rows selected where a dialog counts them.
  std::vector<WindowCase> cases() {
    std::vector<WindowCase> all;
    static const char* kPages[] = {"Images", "Entry", "Exit", "Effects"};
    for (int p = 0; p < 4; ++p)
      all.push_back({std::string("main window, ") + kPages[p] + " page", [this, p] { return &openConfig(p); }});
    all.push_back({"main window, one image selected", [this] {
                     ConfigWindow& w = openConfig(0);
                     w.propertiesPanel()->showEntry(slot);
                     return static_cast<QWidget*>(&w);
                   }});
    all.push_back({"main window, several images selected", [this] {
                     ConfigWindow& w = openConfig(0);
                     w.propertiesPanel()->showSeveral();
                     return static_cast<QWidget*>(&w);
                   }});
    all.push_back({"main window, 8-bit display", [this] {
                     env.screenColorDepth = 8;
                     return static_cast<QWidget*>(&openConfig(3));
                   }});
    all.push_back({"main window, companion note", [this] {
                     companion.insert("Ostrel32 Wallpaper Manager");
                     platform::WriteAppSetting(reg, "Halvoran", "Ostrel32", "QueueName", env.queueFilePath);
                     return static_cast<QWidget*>(&openConfig(0));
                   }});
    all.push_back({"delete, one image", [this] { return keep(std::make_unique<DeleteForm>(nullptr, false)); }});
    all.push_back({"delete, several images", [this] { return keep(std::make_unique<DeleteForm>(nullptr, true)); }});
    all.push_back({"gamma, 24-bit display", [this] { return keep(std::make_unique<GammaCorr>(nullptr, services())); }});
    all.push_back({"gamma, 8-bit display", [this] {
                     env.screenColorDepth = 8;
                     return keep(std::make_unique<GammaCorr>(nullptr, services()));
                   }});
    all.push_back({"default origins", [this] { return keep(std::make_unique<OriginDialog>(nullptr, services())); }});
    all.push_back({"temporary folder", [this] {
                     return keep(std::make_unique<TempFolderDialog>(nullptr, services(), ChooseTempFolder));
                   }});
    all.push_back({"follow folders", [this] {
                     return keep(std::make_unique<FollowFoldersDialog>(nullptr, services(), ChooseFollowedFolder));
                   }});
    all.push_back({"about", [this] { return keep(std::make_unique<AboutWindow>(nullptr)); }});
    all.push_back({"message window, alone", [this] {
                     auto w = std::make_unique<MessageWindow>(nullptr);
                     w->showText("Loading images into the queue, please wait...", nullptr);
                     return keep(std::move(w));
                   }});
    all.push_back({"message window, with OK", [this] {
                     auto over = keep(std::make_unique<QWidget>());
                     auto w = std::make_unique<MessageWindow>(nullptr);
                     w->showText("Drag the picture to where it should appear on the screen.", over);
                     return keep(std::move(w));
                   }});
    all.push_back({"default resize", [this] { return keep(std::make_unique<DefaultResizeDialog>(nullptr, services())); }});
    all.push_back({"entry resize", [this] {
                     return keep(std::make_unique<EntryResizeDialog>(nullptr, services(), queue::QueueEntry{}));
                   }});
    all.push_back({"sound, default", [this] {
                     return keep(std::make_unique<SoundForm>(nullptr, services(), kDefaultSoundMode, std::vector<int>{}));
                   }});
    all.push_back({"sound, one image", [this] {
                     return keep(std::make_unique<SoundForm>(nullptr, services(), kSelectedSoundMode, std::vector<int>{1}));
                   }});
    const std::pair<const char*, Int16> choosers[] = {{"chooser, add image", kAddImageChooser},
                                                      {"chooser, open queue", kOpenQueueChooser},
                                                      {"chooser, save queue", kSaveQueueChooser},
                                                      {"chooser, relink", kRelinkChooser},
                                                      {"chooser, sound", kSoundChooser}};
    for (const auto& [name, mode] : choosers)
      all.push_back({name, [this, mode = mode] {
                       return keep(std::make_unique<ChooserDialog>(nullptr, services(), mode, ChooserInputsOf(services())));
                     }});
    all.push_back({"thumbnail browser", [this] {
                     browserQueue = std::make_unique<queue::QueueContext>(queueContext());
                     list = std::make_unique<MemoryQueueList>();
                     for (int i = 1; i <= queue.header.count; ++i) list->appendRow({"p", 4, i, 0, {}});
                     BrowserWiring w;
                     w.queue = browserQueue.get();
                     w.list = list.get();
                     auto* b = new ThumbnailWindow(nullptr, services(), w);
                     b->setAttribute(Qt::WA_DeleteOnClose, false);
                     made.push_back(std::unique_ptr<QWidget>(b));
                     b->start();
                     b->browser().refresh();
                     QApplication::processEvents();
                     return static_cast<QWidget*>(b);
                   }});
    all.push_back({"help viewer", [this] {
                     platform::HelpViewer& v = help->viewer();
                     v.showTopics(true);
                     QApplication::processEvents();
                     return static_cast<QWidget*>(&v);
                   }});
    return all;
  }

  int slot = 0;
  CloseTries tries;
  std::set<std::string> companion;
  std::unique_ptr<platform::HelpHolder> help;
  std::unique_ptr<ConfigWindow> config;
  std::unique_ptr<queue::QueueContext> browserQueue;
  std::unique_ptr<MemoryQueueList> list;
  std::vector<std::unique_ptr<QWidget>> made;
};

}  // namespace lumadex::config::ui::fixture
