// SPDX-License-Identifier: GPL-3.0-or-later
// "/C" end to end with the real program on an X server and a session bus of
// the test's own: the window starts exactly one pane child that draws the
// queue's pictures inside the pane, a change of background reaches the pane,
// closing the window ends the child, a second "/C" ends at once, the
// companion's window brings up the note, the queue list's keys change the
// queue file, the keys alone add pictures through the file chooser, and the
// list follows the file through another program's changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <algorithm>
#include <thread>
#include <vector>

#include "support/display_driver.h"
#include "support/private_session_bus.h"
#include "support/private_x.h"
#include "support/private_x_server.h"
#include "support/program_e2e.h"
#include "support/unwritable.h"

namespace lumadex {
namespace {

using namespace std::chrono_literals;

using lumadex::testing::Ended;
using lumadex::testing::Near;
using lumadex::testing::Rgb;
using lumadex::testing::Within;

class X : public lumadex::testing::DisplayDriver {
 public:
  using DisplayDriver::DisplayDriver;
  // How many pixels of the area are dark (text).
  int darkPixels(int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; j += 2)
      for (int i = x; i < x + w; i += 2) {
        Rgb p = pixel(i, j);
        if (p.r + p.g + p.b < 200) ++n;
      }
    return n;
  }
  // The root position of a window's top-left corner, or nothing when it is gone.
  std::optional<std::pair<int, int>> rootPosition(std::uint32_t window) {
    auto* r = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, screen_->root, 0, 0), nullptr);
    if (!r) return std::nullopt;
    std::pair<int, int> p{r->dst_x, r->dst_y};
    std::free(r);
    return p;
  }
  // A mapped top-level window with this caption.
  std::uint32_t captionedWindow(const std::string& caption) {
    xcb_window_t win = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, win, screen_->root, 900, 700, 60, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(caption.size()), caption.data());
    xcb_map_window(c_, win);
    xcb_flush(c_);
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    return win;
  }
  // A window with this caption is shown.
  bool shows(const std::string& caption) {
    return lumadex::testing::ShownWindowCorner(c_, screen_->root, caption).has_value();
  }
  void destroy(std::uint32_t win) {
    xcb_destroy_window(c_, win);
    xcb_flush(c_);
  }
};

std::vector<std::string> ReadNulSeparated(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == '\0') {
      out.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// A pane child of ours: its process id and the pane's window id.
struct PaneChild {
  pid_t pid;
  std::uint32_t pane;
};

// The pane children running on this display: our program with "/w" and the
// pane's id directly after it.
std::vector<PaneChild> PaneChildren(const std::string& display) {
  std::vector<PaneChild> out;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    auto argv = ReadNulSeparated(e.path().string() + "/cmdline");
    if (argv.size() != 2 || argv[0] != LUMADEX32_BIN || argv[1].size() < 3 || argv[1].compare(0, 2, "/w") != 0 ||
        !std::isdigit(static_cast<unsigned char>(argv[1][2])))
      continue;
    bool ours = false;
    for (const std::string& v : ReadNulSeparated(e.path().string() + "/environ")) ours |= v == "DISPLAY=" + display;
    if (ours) out.push_back({std::stoi(name), static_cast<std::uint32_t>(std::stoul(argv[1].substr(2)))});
  }
  return out;
}

class ConfigE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    display = server.start();
    if (display.empty()) GTEST_SKIP() << "Xvfb could not be started";
    busAddress = bus.start(dir.path());
    xp = std::make_unique<X>(display);
    if (!xp->ok()) GTEST_SKIP() << "no X display could be opened";
    ASSERT_TRUE(lumadex::testing::MakeSolidQueue(dir, dir.file("show.qu2"),
                                                 {{220, 20, 20}, {20, 200, 30}, {30, 40, 210}}));
    set("QueueName", dir.file("show.qu2"));
    set("EffectNumber", "0");  // painted at once
    set("EnterImage", "Next");
    set("ShowPreview", "True");
    set("SCPropertyPage", "1");
  }
  void set(const std::string& name, const std::string& value, const char* section = "Lumadex32") {
    lumadex::testing::WriteSetting(dir, name, value, section);
  }
  pid_t start(const std::string& args, const std::string& log) {
    return lumadex::testing::StartProgram(LUMADEX32_BIN, args.empty() ? std::vector<std::string>{}
                                                                        : std::vector<std::string>{args},
                                          dir, display, busAddress, log, extraEnv);
  }
  // The output of "lumadex-tool queue ARGS".
  std::string tool(const std::string& args) {
    std::string out;
    if (FILE* p = ::popen((std::string(LUMADEX_TOOL_BIN) + " queue " + args + " 2>&1").c_str(), "r")) {
      char buf[512];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      ::pclose(p);
    }
    return out;
  }
  std::string logs() {
    return lumadex::testing::ReadText(dir.file("config.log")) + lumadex::testing::ReadText(dir.file("second.log"));
  }
  // Starts "/C" (or the program with no argument) and waits for its one
  // pane child; fills paneX, paneY.
  void openWindow(const std::string& args = "/C") {
    config_ = start(args, "config.log");
    ASSERT_TRUE(Within(20s, [&] { return !PaneChildren(display).empty(); })) << logs();
    std::this_thread::sleep_for(500ms);
    auto children = PaneChildren(display);
    ASSERT_EQ(children.size(), 1u);
    child = children[0];
    auto pos = xp->rootPosition(child.pane);
    ASSERT_TRUE(pos);
    paneX = pos->first;
    paneY = pos->second;
  }
  Rgb paneCentre() { return xp->pixel(paneX + 76, paneY + 57); }
  Rgb paneCorner() { return xp->pixel(paneX + 2, paneY + 2); }
  // A point of the window's client area, on the screen.
  std::pair<int, int> client(int x, int y) { return {paneX - 37 + x, paneY - 58 + y}; }
  bool paneShowsAPicture() {
    Rgb c = paneCentre();
    return Near(c, {220, 20, 20}) || Near(c, {20, 200, 30}) || Near(c, {30, 40, 210});
  }
  void TearDown() override {
    lumadex::testing::Stop(config_);
    lumadex::testing::Stop(second_);
    for (const PaneChild& c : PaneChildren(display)) ::kill(c.pid, SIGKILL);
  }

  lumadex::testing::TempDir dir;
  lumadex::testing::PrivateXServer server;
  lumadex::testing::PrivateSessionBus bus;
  std::string display, busAddress;
  std::unique_ptr<X> xp;
  pid_t config_ = -1, second_ = -1;
  std::vector<std::pair<std::string, std::string>> extraEnv;
  PaneChild child{};
  int paneX = 0, paneY = 0;
};

TEST_F(ConfigE2E, WindowRunsOnePaneChildThatFollowsTheSettingsAndEndsWithTheWindow) {
  openWindow();
  // The child draws the queue's pictures inside the pane, on the desktop
  // colour.
  ASSERT_TRUE(Within(15s, [&] { return paneShowsAPicture(); })) << logs();
  EXPECT_TRUE(Near(paneCorner(), {192, 192, 192}));

  // A second "/C" finds the window and ends without another pane.
  second_ = start("/C", "second.log");
  EXPECT_TRUE(Within(10s, [&] { return Ended(second_); }));
  EXPECT_EQ(PaneChildren(display).size(), 1u);

  // "Black" on the "Entry" page (page + inner frame + option, plus half the
  // option's height): the child shows it within two cycles.
  auto [bx, by] = client(5 + 25 + 185 + 8, 215 + (179 - 158) / 2 + 62 + 9);
  xp->click(bx, by);
  EXPECT_TRUE(Within(12s, [&] { return Near(paneCorner(), {0, 0, 0}) && paneShowsAPicture(); })) << logs();

  // OK closes the window; the child ends within a cycle.
  auto [ox, oy] = client(500 + 15, 285 + 13);
  xp->click(ox, oy);
  EXPECT_TRUE(Within(5s, [&] { return Ended(config_); })) << logs();
  EXPECT_TRUE(Within(8s, [&] { return ::kill(child.pid, 0) != 0; })) << "the pane child outlived its window";
}

// A window that dies without closing (killed, or its display connection
// broken) takes its pane with it; the child ends soon after, not at its
// next cycle.
TEST_F(ConfigE2E, ThePaneChildEndsSoonAfterItsWindowIsKilled) {
  openWindow();
  ASSERT_TRUE(Within(15s, [&] { return paneShowsAPicture(); })) << logs();
  ::kill(config_, SIGKILL);
  // The child hears of it at once; the bound leaves room for a busy machine
  // (seen at 2 s with the whole suite and a build beside it) and is still
  // below the pane's own five-second cycle.
  EXPECT_TRUE(Within(4s, [&] { return ::kill(child.pid, 0) != 0; })) << "the pane child outlived its window";
}

TEST_F(ConfigE2E, ABareStartOpensTheWindowToo) {
  openWindow("");
  EXPECT_TRUE(Within(15s, [&] { return paneShowsAPicture(); })) << logs();
}

// The pane is another process's window inside ours; with the mouse pointer
// resting on it, keys still go to the configuration window: typed digits
// reach the focused seconds box and Ctrl+Q opens the queue chooser.
TEST_F(ConfigE2E, KeysWorkWhileThePointerRestsOnThePane) {
  openWindow();
  ASSERT_TRUE(Within(15s, [&] { return paneShowsAPicture(); })) << logs();
  const auto [sx, sy] = client(5 + 25 + 185 + 10, 215 + (179 - 158) / 2 + 8 + 10);
  xp->click(sx, sy);
  std::this_thread::sleep_for(200ms);
  xp->key('a', {lumadex::testing::keysym::kControl});  // selects the box's text
  xp->moveTo(paneX + 76, paneY + 57);
  std::this_thread::sleep_for(200ms);
  xp->type("73");
  EXPECT_TRUE(Within(3s, [&] { return lumadex::testing::ReadSetting(dir, "SCTime") == "73"; }))
      << lumadex::testing::ReadSetting(dir, "SCTime");
  xp->key('q', {lumadex::testing::keysym::kControl});
  EXPECT_TRUE(Within(10s, [&] { return xp->shows("Open Queue"); })) << "Ctrl+Q over the pane opened nothing";
}

TEST_F(ConfigE2E, CompanionWindowOnTheSameQueueBringsUpTheNote) {
  openWindow();
  const auto [nx, ny] = client(275, 23);
  const auto [fx, fy] = client(220, 70);  // the properties frame's left edge
  // The panel's captions ("Resizing:", "Tiling:"...) stand left of where
  // the note goes; the note hides them with the frame.
  const auto [lx, ly] = client(224, 50);
  auto panelCaptions = [&, lx = lx, ly = ly] { return xp->darkPixels(lx, ly, 48, 100); };
  ASSERT_TRUE(Within(5s, [&] { return panelCaptions() > 20; })) << logs();
  const Rgb frameEdge = xp->pixel(fx, fy);
  const Rgb face = xp->pixel(fx - 3, fy);
  ASSERT_FALSE(Near(frameEdge, face)) << "the properties frame is not drawn";

  set("QueueName", upperAscii(dir.file("show.qu2")), "Ostrel32");
  const std::uint32_t companion = xp->captionedWindow("Ostrel32 Wallpaper Manager");
  EXPECT_TRUE(Within(3s, [&] { return panelCaptions() == 0; })) << "the panel is still shown";
  EXPECT_TRUE(xp->darkPixels(nx, ny, 181, 130) > 20) << "no note";
  EXPECT_TRUE(Near(xp->pixel(fx, fy), face)) << "the properties frame is still shown";

  xp->destroy(companion);
  EXPECT_TRUE(Within(3s, [&] { return panelCaptions() > 20; }));
  EXPECT_TRUE(Near(xp->pixel(fx, fy), frameEdge));
}

TEST_F(ConfigE2E, QueueListKeysChangeTheQueueFile) {
  set("SCPropertyPage", "0");
  openWindow();
  const std::string path = dir.file("show.qu2");
  const std::string before = tool("list " + path);
  ASSERT_NE(before.find("p0.bmp"), std::string::npos) << before;
  // A click on the list's rows, then Home: the first row alone is selected.
  const auto [lx, ly] = client(5 + 55 + 150, 215 + 12 + 40);
  xp->click(lx, ly);
  std::this_thread::sleep_for(300ms);
  xp->key(lumadex::testing::keysym::kHome);
  std::this_thread::sleep_for(200ms);
  xp->key(0xffff);  // Delete: the question about p0.bmp comes up
  std::this_thread::sleep_for(800ms);
  xp->key(lumadex::testing::keysym::kReturn);  // its default answer, from the queue only
  EXPECT_TRUE(Within(5s, [&] {
    const std::string now = tool("list " + path);
    return now.find("p0.bmp") == std::string::npos && now.find("p1.bmp") != std::string::npos &&
           now.find("p2.bmp") != std::string::npos;
  })) << tool("list " + path) << logs();
  EXPECT_TRUE(std::filesystem::exists(dir.file("p0.bmp")));

  // Ctrl+R: the queue's order becomes random.
  ASSERT_NE(tool("info " + path).find("Order: 1"), std::string::npos);
  xp->key('r', {lumadex::testing::keysym::kControl});
  EXPECT_TRUE(Within(5s, [&] { return tool("info " + path).find("Order: 2") != std::string::npos; }))
      << tool("info " + path) << logs();
}

// Ctrl+A opens the chooser in the queue's image folder; Tab, Home,
// Shift+Down pick both files there and Enter adds them.
TEST_F(ConfigE2E, KeysAloneAddTwoPicturesThroughTheChooser) {
  const std::string folder = dir.file("new");
  for (const char* name : {"a.bmp", "b.bmp"}) {
    auto bytes = imaging::StoreBmp(lumadex::testing::SolidPicture(40, 30, {10, 10, 10}));
    ASSERT_TRUE(bytes);
    lumadex::testing::WriteText(folder + "/" + name, std::string(bytes->begin(), bytes->end()));
  }
  const std::string path = dir.file("show.qu2");
  {
    queue::QueueState state;
    auto header = queue::ReadHeaderRecord(path);
    ASSERT_TRUE(header);
    header->imageFolder = folder + "/";
    ASSERT_TRUE(queue::WriteHeaderRetry(state, path, *header));
  }
  set("SCPropertyPage", "0");
  openWindow();
  xp->key('a', {lumadex::testing::keysym::kControl});
  ASSERT_TRUE(Within(10s, [&] { return xp->shows("Add Image"); })) << logs();
  std::this_thread::sleep_for(300ms);
  xp->key(lumadex::testing::keysym::kTab);  // from the name box to the file list
  auto added = [&] {
    const std::string now = tool("list " + path);
    return now.find(folder + "/a.bmp") != std::string::npos && now.find(folder + "/b.bmp") != std::string::npos;
  };
  // The list fills once the folder has been read: until then the keys find
  // no file and the chooser stays open, so they are pressed again.
  for (int tries = 0; tries < 5 && xp->shows("Add Image"); ++tries) {
    std::this_thread::sleep_for(300ms);
    xp->key(lumadex::testing::keysym::kHome);
    xp->key(lumadex::testing::keysym::kDown, {lumadex::testing::keysym::kShift});
    std::this_thread::sleep_for(200ms);
    xp->key(lumadex::testing::keysym::kReturn);
    if (Within(2s, added)) break;
  }
  // Once the chooser has closed the add may still be writing (slowly under
  // the sanitizers on a busy machine): wait for it rather than look once.
  EXPECT_TRUE(Within(10s, added)) << tool("list " + path) << logs();
  EXPECT_FALSE(xp->shows("Add Image"));
}

// One row of the list as the window's list model holds it, or of the queue
// as "lumadex-tool queue list" reads it: the position and the full path.
struct Row {
  int position;
  std::string path;
  bool selected = false;
  bool operator==(const Row& o) const { return position == o.position && path == o.path; }
};

std::ostream& operator<<(std::ostream& os, const std::vector<Row>& rows) {
  for (const Row& r : rows) os << r.position << (r.selected ? "* " : "  ") << r.path << "\n";
  return os;
}

// Lines of tab-separated fields: the first is the position, `pathField` the path.
std::vector<Row> ParseRows(const std::string& text, size_t pathField, int selectedField = -1) {
  std::vector<Row> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
    if (f.size() <= pathField || f[0].empty() || !std::isdigit(static_cast<unsigned char>(f[0][0]))) continue;
    rows.push_back({std::stoi(f[0]), f[pathField], selectedField >= 0 && f[static_cast<size_t>(selectedField)] == "1"});
  }
  return rows;
}

// Another program changes the queue while the window shows it; then the
// window deletes or moves the row the user picked. After each step the
// window's list is the file's queue, and exactly the picked picture went
// (or moved up one place).
TEST_F(ConfigE2E, TheListFollowsTheFileThroughAnotherProgramsChanges) {
  const std::string path = dir.file("five.qu2");
  ASSERT_TRUE(lumadex::testing::MakeSolidQueue(dir, path, {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0},
                                                           {0, 200, 200}}, 40, 30));
  const std::string extra = dir.file("extra.bmp");
  std::filesystem::copy_file(dir.file("p0.bmp"), extra);
  set("QueueName", path);
  set("SCPropertyPage", "0");
  set("TruncateFileName", "False");
  const std::string record = dir.file("list.txt");
  extraEnv = {{"LUMADEX32_LIST_RECORD", record}};
  openWindow();

  auto listed = [&] { return ParseRows(lumadex::testing::ReadText(record), 2, 1); };
  auto queued = [&] { return ParseRows(tool("list " + path), 2); };
  auto inStep = [&] { return Within(5s, [&] { return !queued().empty() && listed() == queued(); }); };
  ASSERT_TRUE(Within(10s, [&] { return listed().size() == 5; })) << logs();
  // The list's rows start at (5 + 55, 215 + 12) of the window's client area.
  auto listPoint = [&](int x, int y) { return client(5 + 55 + x, 215 + 12 + y); };
  auto selectedPath = [&]() -> std::string {
    for (const Row& r : listed())
      if (r.selected) return r.path;
    return "";
  };
  // A click on a row picks it; the row that took it is read from the list.
  auto pickRow = [&](int y) {
    auto [x, yy] = listPoint(100, y);
    xp->click(x, yy);
    return Within(3s, [&] { return !selectedPath().empty(); });
  };
  auto deletePicked = [&] {
    xp->key(0xffff);  // Delete: the question about the picture
    std::this_thread::sleep_for(800ms);
    xp->key(lumadex::testing::keysym::kReturn);  // from the queue only
  };
  auto contains = [](const std::vector<Row>& rows, const std::string& p) {
    return std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.path == p; });
  };

  struct Step {
    const char* name;
    std::string outside;  // the tool's command line after "queue"
    bool move;            // the window moves the picked row up instead of deleting it
  };
  const Step steps[] = {{"remove", "remove " + path + " 1", false},
                        {"add", "add " + path + " " + extra, false},
                        {"move", "move " + path + " 3 1", true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    tool(step.outside);
    ASSERT_TRUE(inStep()) << listed() << "file:\n" << queued() << logs();
    ASSERT_TRUE(pickRow(40)) << listed();
    const std::string picked = selectedPath();
    const std::vector<Row> before = queued();
    if (step.move) {
      // The up arrow left of the list's top, held a moment: one step up.
      auto [ax, ay] = listPoint(-18, 12);
      xp->hold(ax, ay, 200);
      ASSERT_TRUE(inStep()) << listed() << "file:\n" << queued();
      const auto now = queued();
      int was = 0, is = 0;
      for (const Row& r : before) if (r.path == picked) was = r.position;
      for (const Row& r : now) if (r.path == picked) is = r.position;
      EXPECT_EQ(is, was - 1) << picked << "\n" << now;
    } else {
      deletePicked();
      ASSERT_TRUE(Within(5s, [&] { return !contains(queued(), picked); })) << picked << "\n" << queued() << logs();
      EXPECT_EQ(queued().size(), before.size() - 1);
      EXPECT_TRUE(inStep()) << listed() << "file:\n" << queued();
    }
  }

  // A file nobody may write: the delete fails, says so, and the list stays
  // the file.
  lumadex::testing::Unwritable locked(path);
  if (!locked.ok()) return;
  const std::vector<Row> before = queued();
  ASSERT_TRUE(pickRow(40));
  deletePicked();
  std::this_thread::sleep_for(800ms);
  xp->key(lumadex::testing::keysym::kReturn);  // the file error's OK
  EXPECT_EQ(queued(), before);
  EXPECT_TRUE(inStep()) << listed() << "file:\n" << queued();
}

}  // namespace
}  // namespace lumadex
