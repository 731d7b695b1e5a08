// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing a Windows set-up over: queues and a settings export whose paths
// name Windows folders, mapped onto a folder of pictures.
#include "tool/migrate_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "common/text.h"
#include "platform/registry.h"
#include "queue/records.h"
#include "queue/record_io.h"
#include "support/temp_dir.h"

namespace lumadex::tool {
namespace {

namespace fs = std::filesystem;
using lumadex::testing::ReadText;
using lumadex::testing::TempDir;
using lumadex::testing::WriteText;

// This is the key of the export's HKEY_CURRENT_USER section without the hive, and setting() reads
// the imported values from it.
constexpr const char* kSection = "Software\\VB and VBA Program Settings\\Halvoran\\Lumadex32";

// A queue as the Windows program leaves it: names in its code page, Windows
// folders in the header.
void writeWindowsQueue(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  queue::QueueHeader h;
  queue::InitQueueHeader(h);
  // The image folder has a trailing backslash and the relink folder has none. The test expects the
  // mapped header to keep that difference: pictures + "/" versus pictures.
  h.imageFolder = "C:\\My Pictures\\";
  h.relinkFolder = "C:\\My Pictures";
  // Count climbs to entries.size() as each position takes its slot. With no entries the header
  // keeps what InitQueueHeader set.
  for (size_t p = 1; p <= entries.size(); ++p) {
    h.count = static_cast<Int16>(p);
    queue::TakeFreeSlot(h, static_cast<int>(p));
  }
  ASSERT_TRUE(queue::WriteHeaderRecord(path, h));
  for (size_t p = 1; p <= entries.size(); ++p) {
    queue::QueueEntry e;
    e.path = entries[p - 1].first;
    e.soundFile = entries[p - 1].second;
    // The sound choice is 2 only for an entry that names a sound file, and 0 otherwise.
    e.soundChoice = e.soundFile.empty() ? 0 : 2;
    ASSERT_TRUE(queue::WriteEntryRecord(path, queue::SlotOf(h, static_cast<int>(p)), e));
  }
}

// The entry is found through the header's slot for the position, not read at a fixed place.
// trimBlanks strips blanks around the stored field, so callers compare bare paths.
std::string entryPath(const std::string& queuePath, int position, bool sound = false) {
  auto h = queue::ReadHeaderRecord(queuePath);
  auto e = queue::ReadEntryRecord(queuePath, queue::SlotOf(*h, position));
  return trimBlanks(sound ? e->soundFile : e->path);
}

std::string setting(platform::MemoryRegistryStore& store, const char* name) {
  const platform::RegValue* v = store.tree.find(kSection, name);
  // Registry data is raw bytes cut at the first zero byte. "<absent>" keeps a missing value apart
  // from an empty one.
  return v ? std::string(v->data.begin(), std::find(v->data.begin(), v->data.end(), 0)) : "<absent>";
}

class MigrateTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string pictures, queuePath, exportPath;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  std::ostringstream out, err;

  // The files on disk differ in letter case from the queue's names: SUMMER\BEACH.JPG must find
  // Summer/beach.jpg, and the Windows-1252 CAF\xC9.BMP must find the UTF-8 Café.bmp. gone.jpg gets
  // no file, so one entry stays missing.
  void SetUp() override {
    pictures = dir.file("Pictures");
    for (const char* f : {"Summer/beach.jpg", "Summer/Sea.png", "Caf\xC3\xA9.bmp", "ding.wav"}) {
      fs::create_directories(fs::path(pictures + "/" + f).parent_path());
      WriteText(pictures + "/" + f, "x");
    }
    queuePath = dir.file("My Pictures.QU2");
    writeWindowsQueue(queuePath, {{"C:\\My Pictures\\SUMMER\\BEACH.JPG", "C:\\My Pictures\\DING.WAV"},
                                  {"c:\\my pictures\\summer\\sea.PNG", ""},
                                  {"C:\\My Pictures\\CAF\xC9.BMP", ""},
                                  {"C:\\My Pictures\\gone.jpg", ""}});
    // The export uses CRLF line ends and doubled backslashes, as the .reg format does. QueueName
    // names a Windows program folder, SoundPath equals the map prefix, and SCTime is no path.
    exportPath = dir.file("lumadex.reg");
    WriteText(exportPath,
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Halvoran\\Lumadex32]\r\n"
              "\"QueueName\"=\"C:\\\\Program Files\\\\Lumadex32\\\\my pictures.qu2\"\r\n"
              "\"SoundPath\"=\"C:\\\\My Pictures\"\r\n"
              "\"SCTime\"=\"12\"\r\n");
  }
  // Both streams are emptied so each run's output is checked on its own.
  int run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return RunMigrateCommand(args, reg, out, err);
  }
};

TEST_F(MigrateTest, MapsEveryPathIntoANewQueueAndImportsTheSettings) {
  const std::string before = ReadText(queuePath);
  // Exit status 1 means one picture is still missing, yet the migrated queue and the settings are
  // written anyway.
  EXPECT_EQ(run({"--map", "C:\\My Pictures=" + pictures, "--settings", exportPath, queuePath}), 1) << err.str();
  // By default the copy goes next to the source, named with the stem plus "-migrated" and a
  // lower-case .qu2.
  const std::string migrated = dir.file("My Pictures-migrated.qu2");
  ASSERT_TRUE(fs::exists(migrated)) << out.str();
  EXPECT_EQ(ReadText(queuePath), before);  // the original is never changed

  EXPECT_EQ(entryPath(migrated, 1), pictures + "/Summer/beach.jpg");
  EXPECT_EQ(entryPath(migrated, 1, true), pictures + "/ding.wav");
  EXPECT_EQ(entryPath(migrated, 2), pictures + "/Summer/Sea.png");
  EXPECT_EQ(entryPath(migrated, 3), pictures + "/Caf\xC3\xA9.bmp");
  // An unmatched entry keeps its Windows path, and count stays 4, so no entry is dropped.
  EXPECT_EQ(entryPath(migrated, 4), "C:\\My Pictures\\gone.jpg");  // kept, for a re-run once it is copied over
  auto h = queue::ReadHeaderRecord(migrated);
  EXPECT_EQ(trimBlanks(h->imageFolder), pictures + "/");
  EXPECT_EQ(trimBlanks(h->relinkFolder), pictures);
  EXPECT_EQ(h->count, 4);

  // The report names the one picture left missing, with its old path.
  EXPECT_NE(out.str().find("pictures: 4, found 3, missing 1"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("#4 picture missing: C:\\My Pictures\\gone.jpg"), std::string::npos) << out.str();
  // Settings: the queue name follows the migrated copy, paths are mapped,
  // the rest is imported as it stands.
  EXPECT_EQ(setting(user, "QueueName"), migrated);
  // SoundPath was exactly the map prefix, so it maps to pictures with no trailing separator.
  EXPECT_EQ(setting(user, "SoundPath"), pictures);
  EXPECT_EQ(setting(user, "SCTime"), "12");
}

TEST_F(MigrateTest, ARunAgainAfterCopyingTheMissingPictureUpdatesTheMigratedQueue) {
  const std::vector<std::string> args = {"--map", "C:\\My Pictures=" + pictures, "--settings", exportPath, queuePath};
  ASSERT_EQ(run(args), 1) << err.str();
  const std::string migrated = dir.file("My Pictures-migrated.qu2");
  WriteText(pictures + "/gone.jpg", "x");
  // The imported settings are cleared so the second run must write QueueName again for the check
  // below to pass.
  user.tree = {};
  // A target that is a migration of this same queue is updated rather than refused, and with every
  // picture found the status is now 0.
  EXPECT_EQ(run(args), 0) << out.str() << err.str();
  EXPECT_NE(out.str().find("brought up to date in " + migrated), std::string::npos) << out.str();
  EXPECT_EQ(entryPath(migrated, 4), pictures + "/gone.jpg");
  EXPECT_EQ(entryPath(migrated, 1), pictures + "/Summer/beach.jpg");
  EXPECT_EQ(setting(user, "QueueName"), migrated);
}

// Runs that must write nothing at all: no queue, no setting.
TEST_F(MigrateTest, ARunThatCannotBeDoneWritesNothing) {
  struct Row {
    const char* name;
    std::string exportText;
    std::string existingTarget;  // what is in NAME-migrated.qu2 before the run ("" for nothing)
    const char* says;
  };
  const std::string header = "Windows Registry Editor Version 5.00\r\n\r\n";
  // Every row must end with status 2 and no writes. The first three rows fail on the export. The
  // last has a valid export but a target holding a different queue, so the settings must not be
  // imported even though the queue part alone could be done.
  const Row rows[] = {
      {"an empty export", header, "", "holds no settings of Lumadex32"},
      {"another program's export", header + "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"A\"=\"1\"\r\n", "",
       "holds no settings of Lumadex32"},
      {"not an export", "this is no export\r\n[HKEY_CURRENT_USER\\x\r\n", "", "is not in the registry export format"},
      {"the target holds another queue", ReadText(exportPath), "other", "is not a migration of this queue"},
  };
  for (const Row& r : rows) {
    const std::string migrated = dir.file("My Pictures-migrated.qu2");
    // Each row starts from no target unless it asks for one.
    fs::remove(migrated);
    // A queue of C:\Elsewhere entries stands in the target's place, so it is not a migration of
    // this queue.
    if (!r.existingTarget.empty()) writeWindowsQueue(migrated, {{"C:\\Elsewhere\\x.jpg", ""}});
    const std::string before = r.existingTarget.empty() ? "" : ReadText(migrated);
    WriteText(exportPath, r.exportText);
    user.tree = {};
    EXPECT_EQ(run({"--map", "C:\\My Pictures=" + pictures, "--settings", exportPath, queuePath}), 2) << r.name;
    EXPECT_NE((out.str() + err.str()).find(r.says), std::string::npos) << r.name << "\n" << out.str() << err.str();
    EXPECT_TRUE(user.tree.keys.empty()) << r.name;
    // The target's bytes must be exactly what they were before the run, or still absent.
    EXPECT_EQ(fs::exists(migrated) ? ReadText(migrated) : "", before) << r.name;
  }
}

// The key of another program and the HKEY_LOCAL_MACHINE key of this program are both reported as
// left alone. Only the HKEY_CURRENT_USER section is imported, which leaves one key in the user
// tree.
TEST_F(MigrateTest, OtherKeysOfAnExportAreReportedAndLeftAlone) {
  WriteText(exportPath, ReadText(exportPath) +
                            "\r\n[HKEY_CURRENT_USER\\Software\\Other Program]\r\n\"Colour\"=\"red\"\r\n"
                            "\r\n[HKEY_LOCAL_MACHINE\\Software\\Halvoran\\Lumadex32]\r\n\"FilePath\"=\"C:\\\\x\"\r\n");
  EXPECT_EQ(run({"--map", "C:\\My Pictures=" + pictures, "--settings", exportPath, queuePath}), 1) << err.str();
  EXPECT_EQ(setting(user, "SCTime"), "12");
  EXPECT_EQ(user.tree.keys.size(), 1u);
  EXPECT_NE(out.str().find("left alone (not this program's): HKEY_CURRENT_USER\\Software\\Other Program"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("left alone (not this program's): HKEY_LOCAL_MACHINE\\Software\\Halvoran\\Lumadex32"),
            std::string::npos)
      << out.str();
}

TEST_F(MigrateTest, ADryRunReportsAndWritesNothing) {
  // The --map=VALUE form is accepted as well as two separate arguments.
  EXPECT_EQ(run({"--json", "--dry-run", "--map=C:\\My Pictures=" + pictures, "--settings", exportPath, queuePath}), 1);
  EXPECT_FALSE(fs::exists(dir.file("My Pictures-migrated.qu2")));
  // A dry run still exits 1 for the missing picture, but it creates no file and sets no setting.
  EXPECT_TRUE(user.tree.keys.empty());
  const std::string json = out.str();
  // The JSON counts the 4 entries: 3 found and 1 missing, plus 1 sound, which was found.
  EXPECT_NE(json.find("\"entries\":4,\"found\":3,\"missing\":1,\"sounds\":1,\"soundsFound\":1"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"from\":\"C:\\\\My Pictures\\\\gone.jpg\",\"status\":\"missing\""), std::string::npos) << json;
}

TEST_F(MigrateTest, InPlaceKeepsABackupAndAllFoundGivesZero) {
  // The queue is rewritten with one entry that exists, so every picture is found and the status is
  // 0.
  writeWindowsQueue(queuePath, {{"C:\\My Pictures\\SUMMER\\BEACH.JPG", ""}});
  const std::string before = ReadText(queuePath);
  EXPECT_EQ(run({"--in-place", "--map", "C:\\My Pictures=" + pictures, queuePath}), 0) << out.str() << err.str();
  EXPECT_EQ(entryPath(queuePath, 1), pictures + "/Summer/beach.jpg");
  // Backups are counted by the prefix of the source name plus ".bak-". There must be exactly one,
  // and it must hold the bytes from before the run.
  int backups = 0;
  for (const auto& f : fs::directory_iterator(dir.path()))
    if (f.path().filename().string().rfind("My Pictures.QU2.bak-", 0) == 0) {
      ++backups;
      EXPECT_EQ(ReadText(f.path().string()), before);
    }
  EXPECT_EQ(backups, 1);
}

TEST_F(MigrateTest, BadInputIsRefused) {
  // Each argument list is refused with status 2 and a message on err: no --map, a prefix that is
  // not a Windows path, a target that is not absolute, an unknown code page, --in-place together
  // with --out, and an unknown option.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {queuePath},                                            // no map
           {"--map", "My Pictures=/x", queuePath},                 // not a Windows prefix
           {"--map", "C:\\x=relative", queuePath},                 // not absolute
           {"--map", "C:\\x=/x", "--codepage", "ebcdic", queuePath},
           {"--map", "C:\\x=/x", "--in-place", "--out", dir.path(), queuePath},
           {"--map", "C:\\x=/x", "--bogus", queuePath},
       }) {
    EXPECT_EQ(run(args), 2) << args.back();
    EXPECT_FALSE(err.str().empty());
  }
  WriteText(dir.file("notes.qu2"), "not a queue at all");
  // A file that is no queue is refused too. None of the refused runs may leave a migrated copy of
  // the fixture's queue.
  EXPECT_EQ(run({"--map", "C:\\x=/x", dir.file("notes.qu2")}), 2);
  EXPECT_FALSE(fs::exists(dir.file("My Pictures-migrated.qu2")));
}

}  // namespace
}  // namespace lumadex::tool
