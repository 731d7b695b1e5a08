// SPDX-License-Identifier: GPL-3.0-or-later
// What the offscreen tests of the configuration window's dialogs share: the
// application, a program state over a temporary folder with a queue of one
// solid picture, scripted boxes, a recording sound player, and lookups of
// the dialogs' named controls.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include "config/ui/dialog_services.h"
#include "imaging/store.h"
#include "platform/recording_sound_player.h"
#include "platform/registry.h"
#include "queue/context.h"
#include "queue/editing.h"
#include "queue/lifecycle.h"
#include "queue/paths.h"
#include "queue/record_io.h"
#include "support/temp_dir.h"

namespace lumadex::config::ui::fixture {


// Built once and never deleted, so every test in the binary shares one application. argc and argv
// are static because QApplication keeps references to them for its whole life.
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "config_dialog_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// Each pixel takes four bytes although colorDepth says 24, and PutPixel fills every four-byte
// slot. For example, 2 x 3 gives 24 bytes. The size_t cast keeps w * h * 4 from overflowing int.
inline imaging::Image Solid(int w, int h, imaging::Rgb c) {
  imaging::Image img;
  img.width = w;
  img.height = h;
  img.colorDepth = 24;
  img.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < img.pixels.size(); i += 4) imaging::PutPixel(&img.pixels[i], c);
  return img;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  lumadex::testing::WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// If the BMP cannot be encoded, ASSERT_TRUE fails the test and returns from here, so no file is
// written.
inline void WriteBmp(const std::string& path, int w, int h, imaging::Rgb c) {
  auto bytes = imaging::StoreBmp(Solid(w, h, c));
  ASSERT_TRUE(bytes);
  WriteBytes(path, bytes.value());
}

class DialogFixture : public ::testing::Test {
 protected:
  // App() must run before any dialog is built. Every folder points at the temporary directory, so
  // nothing outside it is read or written.
  void SetUp() override {
    App();
    env.screenWidthPx = 640;
    env.screenHeightPx = 480;
    env.windowsDirectory = dir.path();
    env.userDataDirectory = dir.path();
    env.installPath = dir.path();
    env.queueFilePath = dir.file("show.qu2");
    env.runMode = RunMode::Configure;
  }
  void TearDown() override {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  }
  DialogServices services() { return {env, values, queue, work, reg, boxes, "", nullptr, &sound}; }
  queue::QueueContext queueContext() { return {env, queue, boxes, nullptr, {}, nullptr, {}, {}}; }
  // A queue with one picture of w x h; its slot.
  int queueWithPicture(int w, int h, imaging::Rgb c, const char* name = "p.bmp") {
    // The queue must be open before AddImage can add the picture to it.
    queue::QueueContext ctx = queueContext();
    EXPECT_TRUE(queue::OpenCurrentQueue(ctx));
    const std::string file = dir.file(name);
    WriteBmp(file, w, h, c);
    // AddImage takes the file from queue.pathParts, not from an argument, so the split must come
    // first.
    queue::SplitPath(file, queue.pathParts);
    EXPECT_EQ(queue::AddImage(ctx), -1);
    // After the add, header.count is the number of the new last record, so this is the new
    // picture's slot.
    return queue::SlotOf(queue.header, queue.header.count);
  }

  lumadex::testing::TempDir dir;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  Environment env;
  settings::SettingsValues values;
  queue::QueueState queue;
  imaging::ImageWorkFlags work;
  platform::ScriptedDialogs boxes;
  platform::RecordingSoundPlayer sound;
};

// A missing control records a failure that names it but does not stop the test; the caller gets
// nullptr and must check it.
template <typename W>
W* Child(QWidget* parent, const char* name) {
  W* w = parent->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

inline std::string Text(QWidget* parent, const char* name) {
  auto* l = Child<QLabel>(parent, name);
  return l ? l->text().toStdString() : std::string("<none>");
}

}  // namespace lumadex::config::ui::fixture
