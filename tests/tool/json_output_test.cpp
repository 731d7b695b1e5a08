// SPDX-License-Identifier: GPL-3.0-or-later
// Every --json output of the tool, read back by a real JSON parser: names
// that came from Windows in its code page arrive as UTF-8, and bytes that
// are no text at all still give valid JSON.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "imaging/store.h"
#include "platform/registry.h"
#include "queue/record_io.h"
#include "queue/records.h"
#include "support/temp_dir.h"
#include "tool/image_command.h"
#include "tool/json_text.h"
#include "tool/migrate_command.h"
#include "tool/queue_command.h"
#include "tool/settings_command.h"

namespace lumadex::tool {
namespace {

namespace fs = std::filesystem;
using lumadex::testing::TempDir;
using lumadex::testing::WriteText;

// A value inside a parsed document: object keys and array indexes, by a
// path such as "queues/0/problems/0/from".
QJsonValue at(const QJsonDocument& doc, const std::string& path) {
  // The walk starts at the root, whether it is an array or an object, so a path's first step can
  // be an index (as in "0/path" for the list output) or a key.
  QJsonValue v = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
  std::istringstream in(path);
  for (std::string step; std::getline(in, step, '/');) {
    // Each step is read as an index when the current value is an array and as a key otherwise. A
    // key that is not there gives an undefined QJsonValue, which then fails the row's comparison
    // instead of stopping the walk.
    if (v.isArray()) v = v.toArray().at(std::stoi(step));
    else v = v.toObject().value(QString::fromStdString(step));
  }
  // An empty path yields no steps, so the root itself comes back.
  return v;
}

class JsonOutputTest : public ::testing::Test {
 protected:
  TempDir dir;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};

  void SetUp() override {
    // A queue from Windows: names in Windows-1252 ("Café" as one byte E9).
    queue::QueueHeader h;
    queue::InitQueueHeader(h);
    h.imageFolder = "C:\\Caf\xE9\\";
    // The count and the taken slots are set before the header is written, so the header on disk
    // already places positions 1 and 2 where SlotOf puts their entries below.
    h.count = 2;
    queue::TakeFreeSlot(h, 1);
    queue::TakeFreeSlot(h, 2);
    ASSERT_TRUE(queue::WriteHeaderRecord(dir.file("win.qu2"), h));
    queue::QueueEntry e;
    // Byte 80 is the euro sign in Windows-1252, which is why the "queue list" row expects U+20AC
    // here: the name must be decoded by code page, not passed through as bytes.
    e.path = "C:\\Caf\xE9\\Cr\xE8me \x80.jpg";
    ASSERT_TRUE(queue::WriteEntryRecord(dir.file("win.qu2"), queue::SlotOf(h, 1), e));
    e.path = "C:\\Caf\xE9\\b.jpg";
    ASSERT_TRUE(queue::WriteEntryRecord(dir.file("win.qu2"), queue::SlotOf(h, 2), e));

    imaging::Image img;
    img.width = img.height = 2;
    img.colorDepth = 24;
    // 2 by 2 pixels at 4 bytes each makes 16 bytes, all set to 255.
    img.pixels.assign(16, 255);
    auto bmp = imaging::StoreBmp(img);
    ASSERT_TRUE(bmp);
    WriteText(dir.file("Caf\xC3\xA9.bmp"), std::string(bmp->begin(), bmp->end()));

    // A setting whose bytes are no UTF-8 at all.
    platform::WriteAppSetting(reg, "Halvoran", "Lumadex32", "SoundPath", "/m\xFF\xFEsic");
  }
};

// Every row runs against one fixture, so the queue file and the registry are shared across rows.
TEST_F(JsonOutputTest, EveryJsonOutputParses) {
  using Command = std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)>;
  const Command queueCmd = [](const auto& a, auto& o, auto& e) { return RunQueueCommand(a, o, e, nullptr); };
  const Command settingsCmd = [this](const auto& a, auto& o, auto& e) { return RunSettingsCommand(a, reg, o, e); };
  const Command imageCmd = [](const auto& a, auto& o, auto& e) { return RunImageCommand(a, o, e); };
  const Command migrateCmd = [this](const auto& a, auto& o, auto& e) { return RunMigrateCommand(a, reg, o, e); };
  struct Row {
    const char* name;
    Command command;
    std::vector<std::string> args;
    const char* path;   // a value to look at
    // It is compared as a QJsonValue, so its type must match as well: 2 as a number is not "2" as
    // a string.
    QJsonValue want;
  };
  // fresh does not exist until the "queue new" row creates it, and the "queue add" row then adds
  // to it.
  const std::string q = dir.file("win.qu2"), fresh = dir.file("new.qu2");
  // Rows run in order on the same file q, so later rows see earlier changes. After "move 1 2" and
  // "remove 2" only b.jpg is left, which is why "remove" reports count 1 and the migrate row's
  // first problem is b.jpg. The two \xFF\xFE bytes of SoundPath become two U+FFFD.
  const Row rows[] = {
      {"queue info", queueCmd, {"--json", "info", q}, "ImageFolder", QString::fromUtf8("C:\\Caf\u00e9\\")},
      {"queue list", queueCmd, {"--json", "list", q}, "0/path", QString::fromUtf8("C:\\Caf\u00e9\\Cr\u00e8me \u20ac.jpg")},
      {"queue check", queueCmd, {"--json", "check", q}, "ok", true},
      {"queue new", queueCmd, {"--json", "new", fresh}, "created", QString::fromStdString(fresh)},
      {"queue add", queueCmd, {"--json", "add", fresh, dir.file("Caf\xC3\xA9.bmp"), dir.file("n\xE9" "ant.bmp")},
       "files/0/file", QString::fromUtf8(dir.file("Caf\u00e9.bmp").c_str())},
      {"queue move", queueCmd, {"--json", "move", q, "1", "2"}, "to", 2},
      {"queue remove", queueCmd, {"--json", "remove", q, "2"}, "count", 1},
      {"settings list", settingsCmd, {"--json", "list"}, "SoundPath/value", QString::fromUtf8("/m\ufffd\ufffdsic")},
      {"settings get", settingsCmd, {"--json", "get", "SoundPath"}, "value", QString::fromUtf8("/m\ufffd\ufffdsic")},
      {"image info", imageCmd, {"--json", "info", dir.file("Caf\xC3\xA9.bmp")}, "width", 2},
      {"image modules", imageCmd, {"--json", "info", "--modules"}, "modules/5/name", "colour"},
      {"migrate", migrateCmd, {"--json", "--dry-run", "--map", "C:\\Caf\xC3\xA9=" + dir.path(), q},
       "queues/0/problems/0/from", QString::fromUtf8("C:\\Caf\u00e9\\b.jpg")},
  };
  // The command's exit status is not checked: a row passes on stdout alone, which must parse as
  // one document and hold want at path.
  for (const Row& r : rows) {
    std::ostringstream out, err;
    r.command(r.args, out, err);
    // Zero-initialised, so error reads NoError unless fromJson sets it.
    QJsonParseError e{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << r.name << ": " << e.errorString().toStdString() << "\n" << out.str();
    EXPECT_EQ(at(doc, r.path), r.want) << r.name << "\n" << out.str();
  }
}

TEST(JsonString, IsValidUtf8WhateverTheBytes) {
  struct Row {
    std::string in, want;
  };
  const Row rows[] = {
      {"plain \"quoted\"\\\n\t", "\"plain \\\"quoted\\\"\\\\\\n\\t\""},
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xBC", "\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x96\xBC\""},
      {"Caf\xE9", "\"Caf\\ufffd\""},                   // a Windows-1252 byte
      {"\xC0\xAF", "\"\\ufffd\\ufffd\""},              // an overlong "/"
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},   // a surrogate
      {"\xE2\x82", "\"\\ufffd\\ufffd\""},              // cut short
      {std::string("\x01\x7f", 2), "\"\\u0001\\u007f\""},
  };
  // The raw input is printed on failure, so the row that failed can be seen.
  for (const Row& r : rows) EXPECT_EQ(JsonString(r.in), r.want) << r.in;
}

}  // namespace
}  // namespace lumadex::tool
