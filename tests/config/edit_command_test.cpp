// SPDX-License-Identifier: GPL-3.0-or-later
// The edit command over a real queue file: the editor's path, the entry's
// picture as one argument, the icon message, a busy file and no selection.
#include <gtest/gtest.h>

#include "config/edit_command.h"
#include "queue/lifecycle.h"
#include "queue/queue_fixture.h"

namespace lumadex::config {
namespace {

using queue::test::QueueWorld;

// With no ProgramPath stored under the "Rstv32" section the path is expected to be the bare
// "/rstv32"; once a folder is written there, the same program name is put after that folder.
TEST(EditCommand, EditorPathComesFromItsOwnSection) {
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  EXPECT_EQ(EditCommandPath(reg, "Halvoran"), "/rstv32");
  platform::WriteAppSetting(reg, "Halvoran", "Rstv32", "ProgramPath", "/opt/rastelo");
  EXPECT_EQ(EditCommandPath(reg, "Halvoran"), "/opt/rastelo/rstv32");
}

// Each test starts with the current queue open and two entries added, a bitmap whose name holds a
// blank, a semicolon and quotes, then an icon; the tests refer to them as positions 1 and 2.
class EditSelected : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(queue::OpenCurrentQueue(world.ctx));
    ASSERT_EQ(world.add("with blank; and 'quote'.bmp"), -1);
    ASSERT_EQ(world.add("logo.ico"), -1);
  }
  // The selection is given through a callback, so std::nullopt stands for "nothing selected" and
  // any int for that queue position.
  EditAction edit(std::optional<int> position) {
    return EditSelectedImage("/opt/rastelo/rstv32", world.state, world.env.queueFilePath,
                             [position] { return position; });
  }
  QueueWorld world;
};

// The whole awkward file name must stay one argv element beside the editor's path, never split at
// its blank or semicolon.
TEST_F(EditSelected, StartsTheEditorWithThePictureAsOneArgument) {
  EditAction a = edit(1);
  ASSERT_TRUE(a.start);
  EXPECT_TRUE(a.clearSelection);
  EXPECT_TRUE(a.message.empty());
  EXPECT_EQ(a.argv, (std::vector<std::string>{"/opt/rastelo/rstv32", world.dir / "with blank; and 'quote'.bmp"}));
}

TEST_F(EditSelected, AnIconGivesTheMessageAndKeepsTheSelection) {
  EditAction a = edit(2);
  EXPECT_FALSE(a.start);
  EXPECT_FALSE(a.clearSelection);
  EXPECT_EQ(a.message, "The Rastelo/32 program cannot edit .ICO files.");
}

TEST_F(EditSelected, NoSelectionStartsTheEditorAlone) {
  EditAction a = edit(std::nullopt);
  ASSERT_TRUE(a.start);
  EXPECT_EQ(a.argv, std::vector<std::string>{"/opt/rastelo/rstv32"});
}

// A busy queue file ends the command quietly: nothing starts, there is no message text and no
// dialog is shown.
TEST_F(EditSelected, ABusyQueueFileStopsWithoutAnything) {
  world.state.fileBusy = true;
  EditAction a = edit(1);
  EXPECT_FALSE(a.start);
  EXPECT_TRUE(a.message.empty());
  EXPECT_TRUE(world.dialogs.shown.empty());
}

}  // namespace
}  // namespace lumadex::config
