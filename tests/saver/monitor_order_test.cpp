// SPDX-License-Identifier: GPL-3.0-or-later
#include "saver/monitor_order.h"

#include <gtest/gtest.h>

namespace lumadex::saver {
namespace {

// One case: the screens' positions, the primary's index (-1 for none), whether every monitor is
// wanted, and the screen indices expected back in order.
struct OrderRow {
  const char* name;
  std::vector<ScreenPlace> screens;
  int primary;
  bool everyMonitor;
  std::vector<int> order;
};

class MonitorOrderTest : public ::testing::TestWithParam<OrderRow> {};

TEST_P(MonitorOrderTest, PrimaryFirstThenLeftToRightThenTopToBottom) {
  const OrderRow& row = GetParam();
  EXPECT_EQ(MonitorOrder(row.screens, row.primary, row.everyMonitor), row.order);
}

// Each row's name becomes the test's name, so names keep to letters. In "OthersLeftToRight" the
// primary, index 1, comes first. The rest follow by left edge: -1280 (2), 1920 (0), 3840 (3),
// which gives {1, 2, 0, 3}. With no primary and only the primary wanted, nothing is returned.
INSTANTIATE_TEST_SUITE_P(
    Rows, MonitorOrderTest,
    ::testing::Values(OrderRow{"None", {}, -1, true, {}},
                      OrderRow{"One", {{0, 0}}, 0, true, {0}},
                      OrderRow{"PrimaryOnTheRight", {{0, 0}, {1920, 0}}, 1, true, {1, 0}},
                      OrderRow{"PrimaryOnly", {{0, 0}, {1920, 0}, {-1280, 0}}, 1, false, {1}},
                      OrderRow{"OthersLeftToRight", {{1920, 0}, {0, 0}, {-1280, 0}, {3840, 0}}, 1, true,
                               {1, 2, 0, 3}},
                      OrderRow{"SameLeftEdgeTopToBottom", {{0, 1080}, {0, 0}, {0, -768}}, 1, true, {1, 2, 0}},
                      OrderRow{"NoPrimaryEveryScreenInOrder", {{1920, 0}, {0, 0}}, -1, true, {1, 0}},
                      OrderRow{"NoPrimaryOnlyPrimaryWanted", {{0, 0}}, -1, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumadex::saver
