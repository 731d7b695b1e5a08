// SPDX-License-Identifier: GPL-3.0-or-later
// From a dialog of "/C" to what "/S" does, end to end with the real program
// on an X server and a session bus of the test's own, driven by keys only:
// the default sound chosen in the sound dialog is heard at the saver's next
// change, and the gamma value chosen in the gamma dialog corrects the
// saver's picture. Also: the help opened from the gamma dialog takes a
// click while the dialog is open.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "imaging/gamma.h"
#include "queue/record_io.h"
#include "support/display_driver.h"
#include "support/private_session_bus.h"
#include "support/private_x_server.h"
#include "support/program_e2e.h"
#include "support/sink_recorder.h"
#include "support/wav_fixture.h"

namespace lumadex {
namespace {

using namespace std::chrono_literals;
using namespace lumadex::testing::keysym;
using lumadex::testing::Rgb;
using lumadex::testing::Within;

class DialogToSaverE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = server_.start();
    if (display_.empty()) GTEST_SKIP() << "Xvfb could not be started";
    busAddress_ = bus_.start(dir.path());
    x = std::make_unique<lumadex::testing::DisplayDriver>(display_);
    if (!x->ok()) GTEST_SKIP() << "no X display could be opened";
    queuePath = dir.file("show.qu2");
    set("QueueName", queuePath);
    set("SCPropertyPage", "0");
    set("ShowPreview", "False");
    set("EffectNumber", "0");  // painted at once
  }
  void TearDown() override { lumadex::testing::Stop(pid_); }
  void set(const std::string& name, const std::string& value) { lumadex::testing::WriteSetting(dir, name, value); }
  std::string log() const { return lumadex::testing::ReadText(dir.file("program.log")); }

  // Starts "/C" and waits until its window takes keys.
  void openConfigWindow() {
    pid_ = start({"/C"});
    std::optional<lumadex::testing::WindowPlace> w;
    ASSERT_TRUE(Within(20s, [&] { return (w = x->window(kProgramTitle)).has_value(); })) << log();
    std::this_thread::sleep_for(1s);  // the list fills
    x->focus(w->id);
  }
  // Opens the "&Image Display" menu by its mnemonic and runs the entry
  // reached with `keys` from its first entry; waits for the window
  // captioned `caption` and gives it the keys.
  void runDisplayMenuEntry(std::initializer_list<std::uint32_t> keys, const std::string& caption) {
    x->key('i', {kAlt});
    std::this_thread::sleep_for(300ms);
    for (std::uint32_t k : keys) x->key(k);
    x->key(kReturn);
    focusWindow(caption);
  }
  void focusWindow(const std::string& caption) {
    std::optional<lumadex::testing::WindowPlace> w;
    ASSERT_TRUE(Within(10s, [&] { return (w = x->window(caption)).has_value(); })) << caption << "\n" << log();
    std::this_thread::sleep_for(300ms);
    x->focus(w->id);
  }
  // File, Exit; waits for the program to end.
  void exitConfigWindow() {
    focusWindow(kProgramTitle);  // the dialog took the focus with it
    x->key('f', {kAlt});
    std::this_thread::sleep_for(300ms);
    x->key('x');
    ASSERT_TRUE(Within(10s, [&] { return lumadex::testing::Ended(pid_); })) << log();
    pid_ = -1;
  }
  pid_t start(const std::vector<std::string>& args, std::vector<std::pair<std::string, std::string>> extra = {}) {
    return lumadex::testing::StartProgram(LUMADEX32_BIN, args, dir, display_, busAddress_, "program.log",
                                          std::move(extra));
  }
  Rgb centre() { return x->pixel(512, 384); }

  lumadex::testing::TempDir dir;
  std::unique_ptr<lumadex::testing::DisplayDriver> x;
  std::string queuePath;
  pid_t pid_ = -1;

 private:
  lumadex::testing::PrivateXServer server_;
  lumadex::testing::PrivateSessionBus bus_;
  std::string display_, busAddress_;
};

TEST_F(DialogToSaverE2E, TheDefaultSoundChosenInTheSoundDialogIsHeardAtTheNextChange) {
  lumadex::testing::SinkRecorder recorder;
  if (std::string why = recorder.open(); !why.empty()) GTEST_SKIP() << why;
  constexpr double kTone = 880;
  const std::string tone = dir.file("sounds/tone.wav");
  const auto wav = lumadex::testing::ToneWav(kTone, 0.5, lumadex::testing::SinkRecorder::kRate);
  lumadex::testing::WriteText(tone, std::string(wav.begin(), wav.end()));
  ASSERT_TRUE(lumadex::testing::MakeSolidQueue(dir, queuePath, {{220, 20, 20}}));
  // The queue's default sound is off, and the chooser opens in the sounds' folder.
  auto header = queue::ReadHeaderRecord(queuePath);
  ASSERT_TRUE(header);
  header->defaultSoundOff = 1;
  queue::QueueState state;
  ASSERT_TRUE(queue::WriteHeaderRetry(state, queuePath, *header));
  set("SoundPath", dir.file("sounds/"));

  openConfigWindow();
  // "Default Sound" is the third entry; the second is disabled with nothing selected.
  runDisplayMenuEntry({kDown}, "Sound Options");
  // "Don't use a sound" is selected and the focus is on "Use the default
  // sound": Space selects it, which shows the choose button; Tab reaches it.
  x->key(kSpace);
  x->key(kTab);
  x->key(kSpace);
  focusWindow("Choose a Sound File");
  x->type("tone.wav");
  x->key(kReturn);
  focusWindow("Sound Options");
  x->key(kTab);  // OK
  x->key(kSpace);
  ASSERT_TRUE(Within(5s, [&] { return !x->window("Sound Options"); })) << log();
  EXPECT_EQ(lumadex::testing::ReadSetting(dir, "DefaultSoundFile"), tone);
  EXPECT_EQ(queue::ReadHeaderRecord(queuePath)->defaultSoundOff, 0);
  exitConfigWindow();

  // The saver starts on the background (the desktop's grey) and changes to
  // the picture after one short interval, playing the sound.
  set("EnterImage", "None");
  pid_ = start({"/S"}, {{"LUMADEX32_CHANGE_MS", "1500"}, {"PULSE_SERVER", std::getenv("PULSE_SERVER")}});
  ASSERT_TRUE(Within(20s, [&] { return lumadex::testing::Near(centre(), {192, 192, 192}); })) << log();
  recorder.start(3);
  EXPECT_TRUE(Within(5s, [&] { return lumadex::testing::Near(centre(), {220, 20, 20}); })) << log();
  const std::vector<std::int16_t>& heard = recorder.samples();
  ASSERT_FALSE(heard.empty()) << recorder.error();
  const double atTone = lumadex::testing::PowerAt(heard, kTone, lumadex::testing::SinkRecorder::kRate);
  EXPECT_GT(lumadex::testing::Rms(heard), 1000) << "nothing was heard\n" << log();
  for (double other : {440.0, 660.0, 1320.0})
    EXPECT_GT(atTone, 100 * lumadex::testing::PowerAt(heard, other, lumadex::testing::SinkRecorder::kRate)) << other;
}

TEST_F(DialogToSaverE2E, GammaChosenInTheDialogCorrectsTheSaversPicture) {
  constexpr int kGrey = 128;
  ASSERT_TRUE(lumadex::testing::MakeSolidQueue(dir, queuePath, {{kGrey, kGrey, kGrey}}));
  ASSERT_FALSE(isSet(queue::ReadHeaderRecord(queuePath)->gammaCorrect));
  set("GammaCorrection", "1.00");

  openConfigWindow();
  // "Correct Screen Gamma" is the menu's last entry: Up from the first
  // wraps round to it. In the dialog the slider has the focus: five large
  // steps up from 100 make 150; Return is OK.
  runDisplayMenuEntry({kUp}, "Set Gamma Correction");
  for (int i = 0; i < 5; ++i) x->key(kPageUp);
  x->key(kReturn);
  ASSERT_TRUE(Within(5s, [&] { return !x->window("Set Gamma Correction"); })) << log();
  EXPECT_EQ(lumadex::testing::ReadSetting(dir, "GammaCorrection"), "1.50");
  EXPECT_TRUE(isSet(queue::ReadHeaderRecord(queuePath)->gammaCorrect));
  exitConfigWindow();

  set("SCTime", "60");
  pid_ = start({"/S"});
  const int corrected = imaging::GammaCurve(imaging::GammaArgument(1.5f))[kGrey];
  ASSERT_GT(std::abs(corrected - kGrey), 10);
  EXPECT_TRUE(Within(20s, [&] {
    const Rgb c = centre();
    return std::abs(c.r - corrected) <= 1 && std::abs(c.g - corrected) <= 1 && std::abs(c.b - corrected) <= 1;
  })) << "expected " << corrected << ", shown " << centre().r << "\n" << log();
}

// The gamma dialog is modal; the help its Help button opens still takes a
// click on a contents row (its page changes) while the dialog stays open.
TEST_F(DialogToSaverE2E, HelpFromTheGammaDialogTakesAClickWhileTheDialogIsOpen) {
  ASSERT_TRUE(lumadex::testing::MakeSolidQueue(dir, queuePath, {{128, 128, 128}}));
  openConfigWindow();
  runDisplayMenuEntry({kUp}, "Set Gamma Correction");
  const std::optional<lumadex::testing::WindowPlace> gamma = x->window("Set Gamma Correction");
  ASSERT_TRUE(gamma);
  // "Help": 60 x 26 at (330, 100) in the "Correction" frame at (8, 124).
  x->click(gamma->x + 8 + 330 + 30, gamma->y + 124 + 100 + 13);
  std::optional<lumadex::testing::WindowPlace> help;
  ASSERT_TRUE(Within(10s, [&] { return (help = x->window("Lumadex32 Help")).has_value(); })) << log();
  std::this_thread::sleep_for(500ms);
  // The page fills the viewer's right part: a hash of its pixels (unsigned,
  // so that it wraps rather than overflows).
  auto page = [&] {
    std::uint64_t sum = 0;
    for (int j = help->y + 40; j < help->y + help->h - 20; j += 5)
      for (int i = help->x + help->w / 2; i < help->x + help->w - 20; i += 5) {
        const Rgb p = x->pixel(i, j);
        sum = sum * 31 + p.r + 2 * p.g + 3 * p.b;
      }
    return sum;
  };
  const std::uint64_t before = page();
  // The first contents row (the gamma topic is further down).
  EXPECT_TRUE(Within(5s, [&] {
    x->click(help->x + 40, help->y + 52);
    std::this_thread::sleep_for(200ms);
    return page() != before;
  })) << "the click on the help's contents did nothing";
  EXPECT_TRUE(x->window("Set Gamma Correction")) << "the gamma dialog closed";
}

}  // namespace
}  // namespace lumadex
