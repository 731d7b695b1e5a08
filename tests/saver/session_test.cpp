// SPDX-License-Identifier: GPL-3.0-or-later
// The saver session's rules without a window: a recording view stands in
// for the saver window, the tests play its timers' ticks, input and the
// lock guard's messages, and check what the session asks of the window.
// The pictures are a real queue of solid pictures, prepared by the real
// decoders.
#include "saver/session.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "queue/context.h"
#include "queue/lifecycle.h"
#include "settings/settings.h"
#include "support/program_e2e.h"
#include "support/temp_dir.h"

namespace lumadex::saver {
namespace {

using imaging::Rgb;
using Colour = lumadex::testing::Rgb;
using platform::guard::Message;
using platform::guard::MessageType;
using platform::guard::PasswordOutcome;

// The queue is made from these three in this order, so with one monitor the first change shows
// red, the next green and the third blue; Same() tells them apart by a picture's centre pixel.
constexpr Colour kRed{220, 20, 20}, kGreen{20, 200, 30}, kBlue{30, 40, 210};

// Stands in for the saver window: monitors of given sizes, timers that only
// record whether they run, transitions that end when the test says so, and
// a close that asks the session as the window's close event does.
class RecordingView : public SessionView {
 public:
  // Set by the fixture right after the session is built and before it starts; requestClose() calls
  // through it, and a session that ends during start, as on an empty queue, already needs it.
  Session* session = nullptr;
  // The sizes relayout() turns into monitors; tests change this list and then call
  // monitorsChanged(). The default matches the 320 x 240 screen that SetUp gives the environment.
  std::vector<std::pair<int, int>> screens{{320, 240}};
  std::vector<std::unique_ptr<MonitorWork>> mons;
  // A timer is in the map only between runTimer and haltTimer, so runs() and running.empty() tell
  // which timers the session left on; the value is the last interval asked for.
  std::map<SessionTimer, int> running;  // timer -> interval
  // One entry per startTransitions() call, holding one colour per monitor in monitors() order, so
  // painted.size() counts the changes begun.
  std::vector<std::vector<Rgb>> painted;  // per change, each monitor's new picture (black: none)
  bool animating = false;
  bool passwordRight = false;
  bool guardAnswers = true;
  int closeRequests = 0, verifies = 0, guardRequests = 0, keysTaken = 0, relayouts = 0, screenGiven = 0;
  // Work the session hands to later() waits here until the test calls runPosted(), so deferred
  // steps happen at a point the test picks.
  std::vector<std::function<void()>> posted;

  std::vector<MonitorWork*> monitors() override {
    std::vector<MonitorWork*> out;
    for (auto& m : mons) out.push_back(m.get());
    return out;
  }
  // Keeps a monitor whose size is unchanged and builds a new one otherwise; with screens {320x240,
  // 200x150} grown by 160x120, the first two keep their work and only the third is new.
  void relayout() override {
    ++relayouts;
    mons.resize(screens.size());
    for (size_t i = 0; i < screens.size(); ++i) {
      if (mons[i] && mons[i]->width == screens[i].first && mons[i]->height == screens[i].second) continue;
      mons[i] = std::make_unique<MonitorWork>();
      mons[i]->width = screens[i].first;
      mons[i]->height = screens[i].second;
    }
  }
  void present(bool) override {}
  void refresh() override {}
  // closing_ stops re-entry: if closeRequested() asks for a close again while it is still running,
  // the request is only counted, as a window already closing would ignore it.
  void requestClose() override {
    ++closeRequests;
    if (closing_) return;  // as a window that is closing already
    closing_ = true;
    session->closeRequested();
    closing_ = false;
  }
  void showCursor() override {}
  void hideCursor() override {}
  void releaseInput() override {}
  void runTimer(SessionTimer t, int ms) override { running[t] = ms; }
  void haltTimer(SessionTimer t) override { running.erase(t); }
  bool runs(SessionTimer t) const { return running.count(t) != 0; }
  void startTransitions() override {
    std::vector<Rgb> shown;
    for (auto& m : mons) {
      const imaging::Image& p = m->plan.picture;
      // The centre pixel stands for the whole solid picture, e.g. at(160, 120) for a 320 x 240
      // plan; black when contents() is not 1 or the plan's picture is empty.
      shown.push_back(m->working.contents() == 1 && p.width > 0 ? p.at(p.width / 2, p.height / 2) : Rgb{0, 0, 0});
    }
    painted.push_back(shown);
    animating = true;
  }
  void finishTransitionsAtOnce() override {}
  void dropTransitions() override { animating = false; }
  // Counts each password dialog the session opens; the answer is whatever the test set in
  // passwordRight.
  bool verifyPassword() override {
    ++verifies;
    return passwordRight;
  }
  bool requestGuardPassword() override {
    ++guardRequests;
    return guardAnswers;
  }
  void guardKeyTaken() override { ++keysTaken; }
  void giveScreenBack() override { ++screenGiven; }
  void later(std::function<void()> work) override { posted.push_back(std::move(work)); }

 private:
  bool closing_ = false;
};

// Rgb and the test Colour are separate types, so the channels are compared one by one.
bool Same(Rgb a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class SessionTest : public ::testing::Test {
 protected:
  // Each test starts from a 320 x 240 saver whose queue holds the three solid colours; SCTime 5
  // gives the 5000 ms change interval the first test checks. Tests change settings with set()
  // before start(), since start() is where they are loaded.
  void SetUp() override {
    env.screenWidthPx = 320;
    env.screenHeightPx = 240;
    env.runMode = RunMode::Saver;
    env.windowsDirectory = dir.path();
    env.queueFilePath = dir.file("show.qu2");
    ASSERT_TRUE(lumadex::testing::MakeSolidQueue(dir, env.queueFilePath, {kRed, kGreen, kBlue}, 40, 30, 320, 240));
    set("EffectNumber", "0");
    set("EnterImage", "Next");
    set("SCTime", "5");
  }
  // Writes into the in-memory registry; nothing reads it until start() loads the general settings.
  void set(const std::string& name, const std::string& value) { settings::WriteOwnSetting(reg, env, name, value); }
  // Turns on the desktop's password flag; with it, input makes the session call verifyPassword()
  // instead of ending at once.
  void protect() {
    platform::WriteRegistryValue(reg, platform::RegRoot::CurrentUser, platform::kDesktopKey, "ScreenSaveUsePassword",
                                 "1");
  }
  // Opens the queue and starts a session of `kind`.
  void start(SessionKind kind = SessionKind::Alone) {
    // Dialogs from opening the queue go to their own script, so boxes.shown holds only what the
    // session itself shows.
    platform::ScriptedDialogs openBoxes;
    queue::QueueContext qctx{env, queueState, openBoxes, nullptr, {}, nullptr, {}, {}};
    ASSERT_TRUE(queue::OpenCurrentQueue(qctx));
    // Start-up reads the general group before the session begins.
    settings::LoadGeneralSettings(settings::SettingsSource{reg, dir.file("win.ini")}, env, values);
    // view.session must be set before setKind() and start(), because start() can already request a
    // close through the view.
    session = std::make_unique<Session>(
        SessionServices{{env, values, queueState}, reg, boxes, nullptr, &wallpaper, dir.file("win.ini"), [] {}}, view,
        [] { return 0.0f; }, 1);
    view.session = session.get();
    session->setKind(kind);
    // (10, 10) is the pointer's place at the start; moves back to it do not count, as the
    // MovesWithoutMovement row shows.
    session->start(10, 10);
  }
  // The transitions of the change under way come to their end.
  void transitionsEnd() {
    // The helper refuses to end transitions that were never started, so a test cannot pass on a
    // change that did not begin.
    ASSERT_TRUE(view.animating);
    session->transitionsDone();
    // Whatever the session deferred through later() while finishing the change runs before the
    // test looks.
    runPosted();
  }
  void runPosted() {
    while (!view.posted.empty()) {
      // The work is moved out and erased before it runs because it may post more, which could
      // reallocate the vector; newly posted work is run by the same loop.
      auto work = std::move(view.posted.front());
      view.posted.erase(view.posted.begin());
      work();
    }
  }
  Rgb lastPainted(size_t monitor = 0) const {
    // Black when nothing was painted yet; at() throws for a monitor the last change did not paint.
    return view.painted.empty() ? Rgb{0, 0, 0} : view.painted.back().at(monitor);
  }
  void key(SlideshowKey k) {
    // A key the slideshow does not take is ordinary input, so without the SlideshowKeys setting,
    // or for a key such as None, it ends an unprotected session.
    if (!session->slideshowKey(k)) session->input();
  }

  lumadex::testing::TempDir dir;
  Environment env;
  settings::SettingsValues values;
  queue::QueueState queueState;
  platform::MemoryRegistryStore user, machine;
  platform::Registry reg{user, machine};
  platform::ScriptedDialogs boxes;
  platform::RecordingWallpaper wallpaper;
  RecordingView view;
  std::unique_ptr<Session> session;
};

// Start paints the first picture at once, the Change timer waits for its transitions to end, and
// each tick after that paints the next picture.
TEST_F(SessionTest, ShowsThePicturesInTurnOnTheChangeTimer) {
  start();
  ASSERT_EQ(view.painted.size(), 1u);
  EXPECT_TRUE(Same(lastPainted(), kRed));
  EXPECT_FALSE(view.runs(SessionTimer::Change)) << "the timer runs only once the first picture is painted";
  transitionsEnd();
  ASSERT_TRUE(view.runs(SessionTimer::Change));
  EXPECT_EQ(view.running[SessionTimer::Change], 5000);
  session->changeTick();
  EXPECT_TRUE(Same(lastPainted(), kGreen));
  // A tick while the change is still painted brings nothing.
  session->changeTick();
  EXPECT_EQ(view.painted.size(), 2u);
  transitionsEnd();
  session->changeTick();
  EXPECT_TRUE(Same(lastPainted(), kBlue));
}

// SCTime 40 runs as a 400 ms timer: 100 ticks x 400 ms = 40 000 ms, so the 99th tick paints
// nothing and the 100th paints the second picture.
TEST_F(SessionTest, AboveThirtyTwoSecondsAChangeTakesAHundredTicks) {
  set("SCTime", "40");
  start();
  transitionsEnd();
  EXPECT_EQ(view.running[SessionTimer::Change], 400);
  for (int i = 1; i < 100; ++i) session->changeTick();
  EXPECT_EQ(view.painted.size(), 1u);
  session->changeTick();
  EXPECT_EQ(view.painted.size(), 2u);
}

// Rows: the settings, then the input, and whether it ends the session.
struct InputRow {
  const char* name;
  // The rows end the session on sensitivity + 2 distinct moves: at 6 on the 8th, at 2 on the 4th.
  int sensitivity;
  int moves;        // distinct pointer positions after the start
  bool samePlace;   // every move to the start's place (no movement)
  bool ends;
};

class SessionInput : public SessionTest, public ::testing::WithParamInterface<InputRow> {};

TEST_P(SessionInput, MovesEndTheSessionAtTheSensitivity) {
  const InputRow& row = GetParam();
  set("MouseSensitivity", std::to_string(row.sensitivity));
  start();
  transitionsEnd();
  // Distinct places start at (11, 21), so every move differs from the start's (10, 10) and from
  // the move before.
  for (int i = 1; i <= row.moves; ++i) {
    if (row.samePlace) session->moved(10, 10);
    else session->moved(10 + i, 20 + i);
  }
  // Both must agree with the row: the close goes through the view, and the session reports itself
  // ended.
  EXPECT_EQ(view.closeRequests > 0, row.ends);
  EXPECT_EQ(session->ended(), row.ends);
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionInput,
                         ::testing::Values(InputRow{"SevenAtSix", 6, 7, false, false},
                                           InputRow{"EighthAtSix", 6, 8, false, true},
                                           InputRow{"FourthAtTwo", 2, 4, false, true},
                                           InputRow{"ThirdAtTwo", 2, 3, false, false},
                                           InputRow{"MovesWithoutMovement", 2, 20, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// At sensitivity 2 the fourth move ends the session; three moves, a timed change, then three more
// stay short of it only because the change sets the count back to 0.
TEST_F(SessionTest, ATimedChangeStartsTheMoveCountAgain) {
  set("MouseSensitivity", "2");
  start();
  transitionsEnd();
  for (int i = 1; i <= 3; ++i) session->moved(10 + i, 10);
  session->changeTick();
  transitionsEnd();
  EXPECT_EQ(session->moveCount(), 0);
  for (int i = 1; i <= 3; ++i) session->moved(50 + i, 10);
  EXPECT_FALSE(session->ended());
}

TEST_F(SessionTest, AKeyEndsAnUnprotectedSessionAndStopsItsTimers) {
  start();
  transitionsEnd();
  session->input();
  EXPECT_TRUE(session->ended());
  EXPECT_EQ(view.verifies, 0);
  EXPECT_FALSE(view.runs(SessionTimer::Change));
}

// Each refused password swallows exactly one following input: the 2nd input asks nothing, the 3rd
// asks again, and after the right password is set the 4th is swallowed and the 5th ends the
// session.
TEST_F(SessionTest, ARefusedPasswordGoesOnAndTheKeyThatClosedTheDialogIsNotInput) {
  protect();
  start();
  transitionsEnd();
  session->input();
  EXPECT_EQ(view.verifies, 1);
  EXPECT_FALSE(session->ended());
  EXPECT_FALSE(session->stopRequested()) << "the stop is taken back";
  EXPECT_TRUE(view.runs(SessionTimer::Change));
  session->input();  // the key that closed the dialog
  EXPECT_EQ(view.verifies, 1);
  session->input();
  EXPECT_EQ(view.verifies, 2);
  view.passwordRight = true;
  session->input();
  session->input();
  EXPECT_TRUE(session->ended());
}

// Unprotected input while green is still being painted ends the session at once, without waiting
// for transitionsDone().
TEST_F(SessionTest, InputDuringAChangeEndsItWithWholePictures) {
  start();
  transitionsEnd();
  session->changeTick();
  ASSERT_TRUE(view.animating);
  session->input();  // the close waits for nothing: no preparation runs
  EXPECT_TRUE(session->ended());
}

// Red shows, the tick starts green, and input during its transitions meets a refused password;
// after transitionsDone() the Change timer runs again and the next tick brings blue, not green a
// second time.
TEST_F(SessionTest, InputThatBreaksOffTheTransitionsIsTakenBackByARefusedPassword) {
  protect();
  start();
  transitionsEnd();
  session->changeTick();
  ASSERT_TRUE(view.animating);
  // The window finds the stop at its next frame and breaks the
  // transitions off; the close then asks for the password.
  session->input();
  ASSERT_EQ(view.verifies, 1);
  EXPECT_FALSE(session->ended());
  session->transitionsDone();
  EXPECT_TRUE(view.runs(SessionTimer::Change)) << "the session goes on after the refusal";
  session->changeTick();
  EXPECT_TRUE(Same(lastPainted(), kBlue));
}

// A module session ignores keys, moves and slideshow keys alike and asks for no close; only
// hostGone() ends it, and then every timer is halted.
TEST_F(SessionTest, AModuleTakesNoInputAndEndsWithItsHost) {
  start(SessionKind::Module);
  transitionsEnd();
  session->input();
  for (int i = 1; i <= 30; ++i) session->moved(i, i);
  EXPECT_FALSE(session->slideshowKey(SlideshowKey::Next));
  EXPECT_EQ(view.closeRequests, 0);
  session->hostGone();
  EXPECT_TRUE(session->ended());
  EXPECT_TRUE(view.running.empty());
}

// Rows: the kind of session on an empty queue and what it does.
struct EmptyRow {
  const char* name;
  SessionKind kind;
  bool box;    // says so in a box
  bool ends;   // and ends
  bool notice; // says so on the screen
};

class SessionEmptyQueue : public SessionTest, public ::testing::WithParamInterface<EmptyRow> {};

// A second queue at a path of its own is opened first with its own state and dialogs, and env then
// points at it, so start() opens that queue instead of the three-colour one.
TEST_P(SessionEmptyQueue, SaysSoWhereItCan) {
  const EmptyRow& row = GetParam();
  queue::QueueState empty;
  Environment e = env;
  e.queueFilePath = dir.file("empty.qu2");
  platform::ScriptedDialogs openBoxes;
  queue::QueueContext ctx{e, empty, openBoxes, nullptr, {}, nullptr, {}, {}};
  ASSERT_TRUE(queue::OpenCurrentQueue(ctx));
  env.queueFilePath = e.queueFilePath;
  start(row.kind);
  EXPECT_EQ(!boxes.shown.empty(), row.box);
  if (row.box) {
    EXPECT_EQ(boxes.shown[0].text, kEmptyQueueMessage);
  }
  EXPECT_EQ(session->ended(), row.ends);
  EXPECT_EQ(session->notice() == kEmptyQueueMessage, row.notice);
  // No kind paints anything on a queue without pictures.
  EXPECT_TRUE(view.painted.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SessionEmptyQueue,
                         ::testing::Values(EmptyRow{"Alone", SessionKind::Alone, true, true, false},
                                           EmptyRow{"Guarded", SessionKind::Guarded, false, false, true},
                                           EmptyRow{"Module", SessionKind::Module, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts from Message{} and sets only the type and detail; a test sets any other field, such as
// keysym, itself.
Message Msg(MessageType type, std::uint32_t detail = 0) {
  Message m{};
  m.type = type;
  m.detail = detail;
  return m;
}

// The guard runs the prompt: a press asks once, typed() follows the guard's progress count, a
// refusal resets it and keeps the prompt up, a cancel hides it and resumes the Change timer, and
// only Accepted ends the session.
TEST_F(SessionTest, UnderTheGuardOnlyItsAnswerEndsTheSession) {
  start(SessionKind::Guarded);
  transitionsEnd();
  session->guardMessages({Msg(MessageType::ButtonPress)}, true);
  EXPECT_EQ(view.guardRequests, 1);
  EXPECT_TRUE(session->promptShown());
  EXPECT_FALSE(session->ended());
  // While the prompt is up, further input asks nothing more.
  session->input();
  EXPECT_EQ(view.guardRequests, 1);
  session->guardMessages({Msg(MessageType::PasswordProgress, 3)}, true);
  EXPECT_EQ(session->typed(), 3);
  session->guardMessages({Msg(MessageType::PasswordResult, static_cast<std::uint32_t>(PasswordOutcome::Refused))},
                         true);
  EXPECT_TRUE(session->wrongPassword());
  EXPECT_EQ(session->typed(), 0);
  EXPECT_TRUE(session->promptShown());
  // Cancelled: the session goes on, and the next input asks again.
  session->guardMessages({Msg(MessageType::PasswordResult, static_cast<std::uint32_t>(PasswordOutcome::Cancelled))},
                         true);
  EXPECT_FALSE(session->promptShown());
  EXPECT_TRUE(view.runs(SessionTimer::Change));
  session->guardMessages({Msg(MessageType::ButtonPress)}, true);
  EXPECT_EQ(view.guardRequests, 2);
  session->guardMessages({Msg(MessageType::PasswordResult, static_cast<std::uint32_t>(PasswordOutcome::Accepted))},
                         true);
  EXPECT_TRUE(session->ended());
  EXPECT_EQ(view.verifies, 0) << "a guarded session never opens its own dialog";
}

TEST_F(SessionTest, AGuardThatGoesEndsTheSession) {
  start(SessionKind::Guarded);
  transitionsEnd();
  // The guard no longer present (false, with no messages) is enough to end a guarded session.
  session->guardMessages({}, false);
  EXPECT_TRUE(session->ended());
}

// Progress the guard reports without a press still raises the prompt, but the session asks the
// guard for nothing.
TEST_F(SessionTest, AnEntryTheGuardBeganShowsThePromptToo) {
  start(SessionKind::Guarded);
  transitionsEnd();
  session->guardMessages({Msg(MessageType::PasswordProgress, 1)}, true);
  EXPECT_TRUE(session->promptShown());
  EXPECT_EQ(view.guardRequests, 0);
}

// Next and Previous walk the shown pictures' history: green, back to red, forward to green; Pause
// halts the Change timer and a second Pause restarts it, with Next still stepping to blue in
// between.
TEST_F(SessionTest, SlideshowKeysStepThroughTheHistoryAndPause) {
  set("SlideshowKeys", "True");
  start();
  transitionsEnd();
  key(SlideshowKey::Next);
  EXPECT_TRUE(Same(lastPainted(), kGreen));
  transitionsEnd();
  key(SlideshowKey::Previous);
  EXPECT_TRUE(Same(lastPainted(), kRed)) << "back to the picture before";
  transitionsEnd();
  key(SlideshowKey::Next);
  EXPECT_TRUE(Same(lastPainted(), kGreen)) << "forward again through the history";
  transitionsEnd();
  key(SlideshowKey::Pause);
  EXPECT_FALSE(view.runs(SessionTimer::Change));
  key(SlideshowKey::Next);  // the keys still step while paused
  EXPECT_TRUE(Same(lastPainted(), kBlue));
  transitionsEnd();
  EXPECT_FALSE(view.runs(SessionTimer::Change)) << "a step does not end the pause";
  key(SlideshowKey::Pause);
  EXPECT_TRUE(view.runs(SessionTimer::Change));
  EXPECT_FALSE(session->ended());
  key(SlideshowKey::None);  // any other key ends the session
  EXPECT_TRUE(session->ended());
}

// No transitionsEnd() before the key: the red change is still under way, yet painted ends with
// exactly two entries, red then green.
TEST_F(SessionTest, AKeyDuringAChangeIsTakenUpWhenItEnds) {
  set("SlideshowKeys", "True");
  start();
  // The first picture's transitions are under way: Next ends them at once
  // and brings the next picture.
  key(SlideshowKey::Next);
  EXPECT_TRUE(Same(lastPainted(), kGreen));
  EXPECT_EQ(view.painted.size(), 2u);
}

TEST_F(SessionTest, WithoutTheSlideshowKeysTheyEndTheSession) {
  start();
  transitionsEnd();
  key(SlideshowKey::Next);
  EXPECT_TRUE(session->ended());
}

TEST_F(SessionTest, TheGuardsForwardedSlideshowKeyIsTakenHere) {
  set("SlideshowKeys", "True");
  start(SessionKind::Guarded);
  transitionsEnd();
  Message right = Msg(MessageType::KeyPress);
  right.keysym = 0xff53;  // Right
  session->guardMessages({right}, true);
  EXPECT_EQ(view.keysTaken, 1);
  EXPECT_TRUE(Same(lastPainted(), kGreen));
  EXPECT_EQ(view.guardRequests, 0);
}

// With greentime 2 the StopChanging timer runs from the start at kStopChangingMs; its second tick
// halts it, after which Change ticks paint nothing while Next still paints a third picture.
TEST_F(SessionTest, ChangesStopAfterTheGreenTimeButTheKeysStillStep) {
  set("UseGreenTime", "True");
  set("greentime", "2");
  set("SlideshowKeys", "True");
  start();
  EXPECT_EQ(view.running[SessionTimer::StopChanging], Session::kStopChangingMs);
  transitionsEnd();
  session->stopChangingTick();
  session->changeTick();
  transitionsEnd();
  EXPECT_EQ(view.painted.size(), 2u);
  session->stopChangingTick();
  EXPECT_FALSE(view.runs(SessionTimer::StopChanging));
  session->changeTick();
  EXPECT_EQ(view.painted.size(), 2u) << "no timed change after the green time";
  key(SlideshowKey::Next);
  EXPECT_EQ(view.painted.size(), 3u);
}

// The two monitors take the first two pictures, red and green. start()'s relayout is the first;
// the relayout for the third monitor waits for transitionsEnd(), and the next change's three
// pictures begin with blue on the first monitor.
TEST_F(SessionTest, EachMonitorTakesItsOwnPictureAndANewOneWaitsForTheChange) {
  view.screens = {{320, 240}, {200, 150}};
  start();
  ASSERT_EQ(view.painted.back().size(), 2u);
  EXPECT_TRUE(Same(lastPainted(0), kRed));
  EXPECT_TRUE(Same(lastPainted(1), kGreen));
  // A third monitor comes while the first change is painted: the layout
  // follows once it is done.
  view.screens.push_back({160, 120});
  session->monitorsChanged();
  EXPECT_EQ(view.relayouts, 1);
  transitionsEnd();
  EXPECT_EQ(view.relayouts, 2);
  session->changeTick();
  ASSERT_EQ(view.painted.back().size(), 3u);
  EXPECT_TRUE(Same(lastPainted(0), kBlue));
}

// Each change writes the wallpaper file (two after two changes), but nothing is applied until the
// session ends; then the screen is given back once and the wallpaper applied once.
TEST_F(SessionTest, TheWallpaperIsWrittenWithEachChangeAndHandedOverOnceAtTheEnd) {
  set("SetWallpaper", "True");
  start();
  transitionsEnd();
  session->changeTick();
  transitionsEnd();
  EXPECT_EQ(wallpaper.written.size(), 2u);
  EXPECT_TRUE(wallpaper.applied.empty());
  session->input();
  EXPECT_TRUE(session->ended());
  EXPECT_EQ(view.screenGiven, 1) << "the screen is given back before the hand-off";
  EXPECT_EQ(wallpaper.applied.size(), 1u);
}

// The wallpaper's screen-sized file is written once the picture is on the
// screen, not before its first frame; a session that ends during the
// transition still writes it before the hand-off.
TEST_F(SessionTest, TheWallpaperFileFollowsThePicturesFirstFrame) {
  set("SetWallpaper", "True");
  start();
  ASSERT_TRUE(view.animating);
  EXPECT_TRUE(wallpaper.written.empty());
  // The file is written only when the first change's transitions end.
  transitionsEnd();
  EXPECT_EQ(wallpaper.written.size(), 1u);
}

TEST_F(SessionTest, ASessionEndedDuringTheTransitionWritesTheWallpaperBeforeHandingItOver) {
  set("SetWallpaper", "True");
  start();
  ASSERT_TRUE(view.animating);
  // Ending during the first transition still writes the file once before the single hand-off.
  session->input();
  EXPECT_TRUE(session->ended());
  EXPECT_EQ(wallpaper.written.size(), 1u);
  EXPECT_EQ(wallpaper.applied.size(), 1u);
}

TEST_F(SessionTest, AModuleLeavesTheWallpaperAlone) {
  set("SetWallpaper", "True");
  start(SessionKind::Module);
  transitionsEnd();
  session->hostGone();
  EXPECT_TRUE(wallpaper.written.empty());
}

// callbackDepth 1 holds the close back: the input is the first try, the loop makes tries 2 to
// kMaxCloseTries - 1 on the CloseRetry timer, and the tick after the loop is the last try, after
// which the close goes on.
TEST_F(SessionTest, ACloseDuringImageWorkIsRetriedAndThenForced) {
  start();
  transitionsEnd();
  session->work().callbackDepth = 1;  // a preparation lets events run
  session->input();
  EXPECT_FALSE(session->ended());
  EXPECT_TRUE(view.runs(SessionTimer::CloseRetry));
  EXPECT_EQ(view.running[SessionTimer::CloseRetry], Session::kCloseRetryMs);
  for (int i = 2; i < Session::kMaxCloseTries; ++i) session->closeRetryTick();
  EXPECT_FALSE(session->ended());
  session->closeRetryTick();
  EXPECT_TRUE(session->ended()) << "after the last try the close goes on";
}

}  // namespace
}  // namespace lumadex::saver
