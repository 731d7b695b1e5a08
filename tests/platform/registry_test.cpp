// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry.h"

#include <gtest/gtest.h>

namespace lumadex::platform {
namespace {

// Each test gets fresh, empty in-memory stores for the user and machine roots. reg is declared
// after them because it is built from them, and members are initialised in declaration order.
class RegistryTest : public ::testing::Test {
 protected:
  MemoryRegistryStore user, machine;
  Registry reg{user, machine};
};

TEST_F(RegistryTest, ValueNamesAndKeysIgnoreCase) {
  // The key and value are written with one spelling and read back with another. This shows that
  // both key paths and value names are matched without regard to case.
  WriteRegistryValue(reg, RegRoot::CurrentUser, "Control Panel\\Desktop", "WallpaperOriginX", "12");
  EXPECT_EQ(ReadRegistryValue(reg, RegRoot::CurrentUser, "control panel\\DESKTOP", "wallpaperoriginx"), "12");
  // A write under another spelling replaces the value and keeps the first name.
  WriteRegistryValue(reg, RegRoot::CurrentUser, "Control Panel\\Desktop", "wallpaperoriginx", "7");
  // The user store now holds exactly one key, so the first entry of keys is the desktop key. Each
  // value entry's .first keeps the name as it was first written.
  const auto& values = user.tree.keys.begin()->second.values;
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values.begin()->second.first, "WallpaperOriginX");
  EXPECT_EQ(ReadRegistryValue(reg, RegRoot::CurrentUser, "Control Panel\\Desktop", "WALLPAPERORIGINX"), "7");
}

TEST_F(RegistryTest, ReadRulesForTypesAndSizes) {
  struct Row {
    const char* name;
    RegValue value;
    std::string expected;
  };
  // These three raw values are built directly rather than through fromString: one has no NUL, one
  // is binary with a NUL in the middle, and one has no data at all.
  RegValue noNul{RegType::Sz, {'a', 'b'}};
  RegValue binary{RegType::Binary, {'x', 0, 'y'}};
  RegValue empty{RegType::Sz, {}};
  // Each row overwrites the same K\\V value before reading, so rows do not affect one another.
  // DWORDs read as unsigned decimal, so 0xFFFFFFFF gives 4294967295 rather than -1. A string reads
  // only if its data, NUL included, fits 255 bytes: 254 chars plus NUL is 255 and reads whole,
  // while 255 chars plus NUL is 256 and reads empty.
  const Row rows[] = {
      {"dword one", RegValue::fromDword(1), "1"},
      {"dword zero", RegValue::fromDword(0), "0"},
      {"dword max", RegValue::fromDword(0xFFFFFFFFu), "4294967295"},
      {"string one", RegValue::fromString("1"), "1"},
      {"254 bytes fit with their NUL", RegValue::fromString(std::string(254, 'a')), std::string(254, 'a')},
      {"255 bytes need 256", RegValue::fromString(std::string(255, 'a')), ""},
      {"no NUL reads empty", noNul, ""},
      {"binary up to its NUL", binary, "x"},
      {"empty data", empty, ""},
  };
  for (const auto& r : rows) {
    user.tree.set("K", "V", r.value);
    EXPECT_EQ(ReadRegistryValue(reg, RegRoot::CurrentUser, "K", "V"), r.expected) << r.name;
  }
  // A missing value, a missing key and the other root all read as an empty string. The
  // LocalMachine store is separate, and K\\V exists only in the user store.
  EXPECT_EQ(ReadRegistryValue(reg, RegRoot::CurrentUser, "K", "absent"), "");
  EXPECT_EQ(ReadRegistryValue(reg, RegRoot::CurrentUser, "No\\Such\\Key", "V"), "");
  EXPECT_EQ(ReadRegistryValue(reg, RegRoot::LocalMachine, "K", "V"), "");
}

TEST_F(RegistryTest, WritesAreStringsWithTheirNulAndFailuresAreSilent) {
  WriteRegistryValue(reg, RegRoot::CurrentUser, "K", "V", "abc");
  // The stored type is a string and the data keeps its terminating NUL, so "abc" takes 4 bytes.
  EXPECT_EQ(*user.tree.find("K", "V"), RegValue::fromString("abc"));
  EXPECT_EQ(user.tree.find("K", "V")->data.size(), 4u);
  // failWrites makes the store refuse writes. WriteRegistryValue reports nothing, and the earlier
  // value stays readable.
  user.failWrites = true;
  WriteRegistryValue(reg, RegRoot::CurrentUser, "K", "V", "changed");
  EXPECT_EQ(ReadRegistryValue(reg, RegRoot::CurrentUser, "K", "V"), "abc");
}

TEST_F(RegistryTest, AppSettingsLiveUnderTheFixedRootAndHaveDefaults) {
  // While the setting is absent, the given default comes back unchanged.
  EXPECT_EQ(ReadAppSetting(reg, "Halvoran", "Lumadex32", "SCTime", "20"), "20");
  WriteAppSetting(reg, "Halvoran", "Lumadex32", "SCTime", "45");
  // The value is found with the lower-case name because value names ignore case. The key is the
  // fixed settings path followed by the app and section names.
  EXPECT_TRUE(user.tree.find("Software\\VB and VBA Program Settings\\Halvoran\\Lumadex32", "sctime"));
  EXPECT_EQ(ReadAppSetting(reg, "Halvoran", "Lumadex32", "SCTime", "20"), "45");
  // Longer texts than the desktop reader's buffer still read whole here.
  WriteAppSetting(reg, "Halvoran", "Lumadex32", "QueueName", std::string(300, 'q'));
  EXPECT_EQ(ReadAppSetting(reg, "Halvoran", "Lumadex32", "QueueName", ""), std::string(300, 'q'));
}

}  // namespace
}  // namespace lumadex::platform
