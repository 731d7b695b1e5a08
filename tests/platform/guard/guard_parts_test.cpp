// SPDX-License-Identifier: GPL-3.0-or-later
// The guard's parts that need no X display: its command line, the drawer's
// restart pause, the start of the drawer and the socket between them.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/guard/drawer_link.h"
#include "platform/guard/drawer_process.h"
#include "platform/guard/guard_client.h"
#include "platform/guard/guard_options.h"
#include "support/temp_dir.h"

namespace lumadex::platform::guard {
namespace {

using std::chrono::milliseconds;

// One row of the command-line table: the arguments given to the parser, whether parsing should
// succeed and, on success, the colour and drawer command it should yield.
struct OptionsCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  std::uint32_t background;
  std::vector<std::string> drawer;
};

class GuardOptionsTest : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(GuardOptionsTest, Parses) {
  const OptionsCase& c = GetParam();
  ParsedOptions p = ParseGuardOptions(c.args);
  // The parser's error text is printed only when this expectation fails, so a failing row shows
  // why it was rejected.
  EXPECT_EQ(p.ok(), c.ok) << p.error;
  // On a rejected line the colour and drawer fields of the row are not compared, so their zero and
  // empty values there carry no meaning.
  if (!c.ok) return;
  EXPECT_EQ(p.options.background, c.background);
  EXPECT_EQ(p.options.drawer, c.drawer);
}

// Each row's name becomes its test name through the lambda at the end. The rows require that
// everything after the first "--" goes to the drawer even when it looks like an option, that a
// colour is six hex digits in either case with or without "#", and that a "--" with nothing after
// it fails.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, GuardOptionsTest,
    ::testing::Values(
        OptionsCase{"DrawerOnly", {"--", "saver", "/S"}, true, 0, {"saver", "/S"}},
        OptionsCase{"Background", {"--background=#1A2b3C", "--", "saver"}, true, 0x1A2B3C, {"saver"}},
        OptionsCase{"BackgroundNoHash", {"--background=ffffff", "--", "x"}, true, 0xFFFFFF, {"x"}},
        OptionsCase{"DrawerArgsLookLikeOptions", {"--", "x", "--background=1", "--"}, true, 0,
                    {"x", "--background=1", "--"}},
        OptionsCase{"NoDrawer", {"--background=000000", "--"}, false, 0, {}},
        OptionsCase{"NoSeparator", {"saver"}, false, 0, {}},
        OptionsCase{"ShortColour", {"--background=fff", "--", "x"}, false, 0, {}},
        OptionsCase{"NotHex", {"--background=12345g", "--", "x"}, false, 0, {}},
        OptionsCase{"SignedColour", {"--background=-12345", "--", "x"}, false, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RestartDelayTest, GrowsWhileTheDrawerKeepsDyingAndStaysUnderASecondAtFirst) {
  // The pause doubles from 200 ms for each further quick death and is capped at 10 s. For example,
  // 3 deaths give 200·2² = 800 ms, while 7 would give 12800 and is held at 10000. Counts 0 and 1
  // both give the base.
  EXPECT_EQ(RestartDelay(0), milliseconds(200));
  EXPECT_EQ(RestartDelay(1), milliseconds(200));
  EXPECT_EQ(RestartDelay(2), milliseconds(400));
  EXPECT_EQ(RestartDelay(3), milliseconds(800));
  EXPECT_EQ(RestartDelay(6), milliseconds(6400));
  EXPECT_EQ(RestartDelay(7), milliseconds(10000));
  EXPECT_EQ(RestartDelay(1000), milliseconds(10000));
}

// A connected pair: [0] the guard's end, [1] the drawer's.
struct Pair {
  int fd[2] = {-1, -1};
  // SOCK_SEQPACKET keeps message boundaries, so each send arrives as one whole packet.
  Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fd), 0); }
  // An end set to -1 has been handed to, or closed by, the code under test, so only the ends still
  // owned here are closed.
  ~Pair() {
    for (int f : fd)
      if (f >= 0) close(f);
  }
};

TEST(GuardClientTest, ReceivesMessagesInOrderAndSkipsGarbage) {
  Pair p;
  GuardClient client(p.fd[1], 77);
  // The client now owns the drawer's end, so the pair must not close it a second time.
  p.fd[1] = -1;
  EXPECT_TRUE(client.poll().empty());  // nothing waiting: no block
  DrawerLink link;
  link.send(p.fd[0], keyPress(38, 0x61, 0));
  std::uint8_t junk[3] = {1, 2, 3};
  // Three bytes are shorter than a Packet, so the client has to discard them and keep reading. The
  // two real messages around them still come back in order.
  ASSERT_EQ(send(p.fd[0], junk, sizeof junk, 0), 3);
  link.send(p.fd[0], passwordProgress(4));
  auto got = client.poll();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], keyPress(38, 0x61, 0));
  EXPECT_EQ(got[1], passwordProgress(4));
  EXPECT_TRUE(client.connected());

  // requestPassword writes one whole Packet to the guard's end, which is read back and decoded
  // here.
  ASSERT_TRUE(client.requestPassword());
  Packet in{};
  ASSERT_EQ(recv(p.fd[0], in.data(), in.size(), 0), static_cast<ssize_t>(in.size()));
  EXPECT_EQ(decode(in).message, requestPassword());

  // Closing the guard's end lets the next poll see the hang-up. After that the client reports
  // itself disconnected and refuses to send.
  close(p.fd[0]);
  p.fd[0] = -1;
  client.poll();
  EXPECT_FALSE(client.connected());
  EXPECT_FALSE(client.requestPassword());
}

TEST(GuardClientTest, FromEnvironmentWantsBothValuesAndAPacketSocket) {
  Pair p;
  int stream[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stream), 0);
  // Duplicating and then closing gives a descriptor number that is not open, which the client must
  // reject.
  int closedFd = dup(stream[0]);
  close(closedFd);
  struct Case {
    std::string fd, window;
    bool ok;
  } cases[] = {
      {std::to_string(p.fd[1]), "", false},
      {"", "4194305", false},
      {std::to_string(p.fd[1]), "0", false},
      {std::to_string(p.fd[1]) + "x", "4194305", false},
      {std::to_string(p.fd[1]), "12 ", false},
      {"-1", "4194305", false},
      {std::to_string(closedFd), "4194305", false},
      {std::to_string(stream[1]), "4194305", false},  // a stream socket
      {std::to_string(p.fd[1]), "4194305", true},     // last: the client takes the fd
  };
  for (const Case& c : cases) {
    setenv(kFdEnv, c.fd.c_str(), 1);
    setenv(kWindowEnv, c.window.c_str(), 1);
    std::unique_ptr<GuardClient> client = GuardClient::fromEnvironment();
    EXPECT_EQ(client != nullptr, c.ok) << "fd '" << c.fd << "' window '" << c.window << "'";
    if (client) {
      EXPECT_EQ(client->window(), 4194305u);
      // An accepted descriptor is marked close-on-exec and non-blocking.
      EXPECT_NE(fcntl(client->fd(), F_GETFD) & FD_CLOEXEC, 0);
      EXPECT_NE(fcntl(client->fd(), F_GETFL) & O_NONBLOCK, 0);
      // The accepted client took the drawer's end, so the pair must not close it again.
      p.fd[1] = -1;
    }
  }
  // Clearing the variables keeps later tests in the same process from seeing them.
  unsetenv(kFdEnv);
  unsetenv(kWindowEnv);
  close(stream[0]);
  close(stream[1]);
}

TEST(DrawerLinkTest, DropsInputButNeverResultsWhenTheDrawerLags) {
  Pair p;
  // A 4096-byte send buffer fills quickly, so most of the 10000 motion messages cannot be written
  // at once.
  int small = 4096;
  setsockopt(p.fd[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  // Non-blocking, so a full socket makes the write return instead of stalling the test.
  fcntl(p.fd[0], F_SETFL, O_NONBLOCK);
  DrawerLink link;
  for (int i = 0; i < 10000; ++i) link.send(p.fd[0], motion(static_cast<std::int16_t>(i), 0, 0));
  ASSERT_TRUE(link.pending());  // the socket is full and the backlog capped
  // The result and quit are queued behind the lagging input, and both must still be delivered.
  link.send(p.fd[0], passwordResult(PasswordOutcome::Refused));
  link.send(p.fd[0], quit());
  int received = 0;
  Message last;
  // The loop alternates between flushing the backlog and draining the drawer's side until nothing
  // is pending. The received == 0 test keeps it going until at least one packet has arrived.
  while (link.pending() || received == 0) {
    link.flush(p.fd[0]);
    Packet in{};
    while (recv(p.fd[1], in.data(), in.size(), MSG_DONTWAIT) == static_cast<ssize_t>(in.size())) {
      ++received;
      last = decode(in).message;
      if (last.type == MessageType::PasswordResult) {
        EXPECT_EQ(last, passwordResult(PasswordOutcome::Refused));
      }
    }
  }
  EXPECT_EQ(last, quit());
  // Fewer than 10000 packets shows that input was dropped, while the last packet being quit shows
  // that the tail arrived in order.
  EXPECT_LT(received, 10000);
}

TEST(DrawerProcessTest, GivesTheDrawerItsWindowAndSocketAndCountsQuickDeaths) {
  testing::TempDir dir;
  std::string out = dir.file("env");
  // The drawer writes what it was given, answers on the socket, and exits.
  std::string script = "echo \"$" + std::string(kWindowEnv) + "\" > " + out +
                       "; [ -e /proc/self/fd/$" + kFdEnv + " ] && echo fd-ok >> " + out;
  DrawerProcess drawer({"/bin/sh", "-c", script}, 4194305);
  auto t = std::chrono::steady_clock::now();
  ASSERT_TRUE(drawer.start(t));
  EXPECT_TRUE(drawer.running());
  EXPECT_GE(drawer.fd(), 0);
  int status = 0;
  pid_t pid = waitpid(drawer.pid(), &status, 0);
  // A death 10 ms after the start is a quick one. The link is closed and fd becomes -1.
  EXPECT_TRUE(drawer.reaped(pid, t + milliseconds(10)));
  EXPECT_FALSE(drawer.running());
  EXPECT_EQ(drawer.fd(), -1);
  EXPECT_EQ(testing::ReadText(out), "4194305\nfd-ok\n");
  EXPECT_EQ(drawer.nextDelay(), milliseconds(200));
  ASSERT_TRUE(drawer.start(t));
  pid = waitpid(drawer.pid(), &status, 0);
  drawer.reaped(pid, t + milliseconds(10));
  // A second quick death doubles the pause to 400 ms.
  EXPECT_EQ(drawer.nextDelay(), milliseconds(400));
  // One that lived long counts as the first death again.
  ASSERT_TRUE(drawer.start(t));
  pid = waitpid(drawer.pid(), &status, 0);
  // A life longer than kSettledLife resets the count, so the pause is back at the 200 ms base.
  drawer.reaped(pid, t + kSettledLife + milliseconds(1));
  EXPECT_EQ(drawer.nextDelay(), milliseconds(200));
}

TEST(DrawerProcessTest, AProgramThatCannotStartCountsAsADeath) {
  DrawerProcess drawer({"/nonexistent/lumadex-drawer"}, 1);
  auto t = std::chrono::steady_clock::now();
  // A program that fails to start makes start return false, yet still counts as a death. Two
  // failed starts give the same 400 ms as two quick deaths.
  EXPECT_FALSE(drawer.start(t));
  EXPECT_FALSE(drawer.running());
  EXPECT_EQ(drawer.fd(), -1);
  EXPECT_FALSE(drawer.start(t));
  EXPECT_EQ(drawer.nextDelay(), milliseconds(400));
}

}  // namespace
}  // namespace lumadex::platform::guard
