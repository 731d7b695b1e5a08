// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <thread>

#include "platform/recording_sound_player.h"
#include "support/sink_recorder.h"
#include "support/temp_dir.h"
#include "support/wav_fixture.h"

namespace lumadex::platform {
namespace {

using namespace std::chrono_literals;
using lumadex::testing::Bytes;
using lumadex::testing::TempDir;

// The string is built from the byte range, so zero bytes in the WAV data are kept when it is
// written.
std::string writeFile(const TempDir& dir, const std::string& name, const Bytes& bytes) {
  std::string path = dir.file(name);
  lumadex::testing::WriteText(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

// A sink that holds each sound until the test opens the gate or the player stops it.
struct Gate {
  // The mutex guards every field below. changed is notified when a sound starts and when the gate
  // opens.
  std::mutex mutex;
  std::condition_variable changed;
  // open lets exactly one sound through; GatedSink closes it again after each played sound.
  bool open = false;
  int started = 0;
  int stopped = 0;
  // This records the sample count of each sound that reached the sink, in order.
  std::vector<std::size_t> sizes;

  // This waits up to 5 s for at least n starts. A false return lets an ASSERT fail instead of
  // leaving the test hung.
  bool waitStarted(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return started >= n; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

class GatedSink final : public AudioSink {
 public:
  explicit GatedSink(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  // While play waits, it keeps the player busy. It returns only after release() or after the
  // player sets stop.
  SinkOutcome play(const WavSound& sound, const std::atomic<bool>& stop) override {
    std::unique_lock lock(gate_->mutex);
    ++gate_->started;
    gate_->sizes.push_back(sound.samples.size());
    gate_->changed.notify_all();
    while (!gate_->open && !stop) gate_->changed.wait_for(lock, 2ms);
    if (stop) {
      ++gate_->stopped;
      return SinkOutcome::Stopped;
    }
    // Closing the gate again means each release() lets one sound finish, not every later sound.
    gate_->open = false;  // the next sound waits again
    return SinkOutcome::Played;
  }

 private:
  std::shared_ptr<Gate> gate_;
};

TEST(SoundPlayer, SkipsNewSoundsWhileOneIsPlayingAndNeverBlocksTheCaller) {
  TempDir dir;
  std::string first = writeFile(dir, "first.wav", lumadex::testing::ToneWav(440, 0.01));
  std::string second = writeFile(dir, "second.wav", lumadex::testing::ToneWav(880, 0.02));
  auto gate = std::make_shared<Gate>();
  AsyncSoundPlayer player(std::make_unique<GatedSink>(gate));

  // Started comes back while the sink is still blocked, which shows the request does not wait for
  // playback.
  EXPECT_EQ(player.PlayImageSound(first), SoundStatus::Started);  // returns with the sink still held
  ASSERT_TRUE(gate->waitStarted(1));
  EXPECT_TRUE(player.playing());
  // Requests made while a sound plays, even for the same file, are answered Busy and dropped, not
  // queued. sizes therefore ends with only two entries.
  EXPECT_EQ(player.PlayImageSound(second), SoundStatus::Busy);
  EXPECT_EQ(player.PlayImageSound(first), SoundStatus::Busy);

  gate->release();
  ASSERT_TRUE(player.waitIdle(5s));
  EXPECT_EQ(player.PlayImageSound(second), SoundStatus::Started);
  ASSERT_TRUE(gate->waitStarted(2));
  gate->release();
  ASSERT_TRUE(player.waitIdle(5s));
  std::lock_guard lock(gate->mutex);
  // No sound was cut short, because every one was released rather than stopped.
  EXPECT_EQ(gate->sizes, (std::vector<std::size_t>{882, 1764}));  // 441 and 882 frames of 2 bytes
  EXPECT_EQ(gate->stopped, 0);
}

TEST(SoundPlayer, RefusedFilesPlayNothingAndLeaveThePlayerFree) {
  TempDir dir;
  // A 30-byte prefix of a real WAV ends partway through its header.
  Bytes cut = lumadex::testing::ToneWav(440, 0.01);
  cut.resize(30);
  struct Row {
    const char* name;
    std::string path;
    SoundStatus expected;
  };
  // A missing file and a folder both count as NotFound, and non-RIFF text and a cut header count
  // as Malformed. A well-formed file whose format tag is 2 with 4-bit samples counts as
  // Unsupported.
  std::vector<Row> rows = {
      {"missing", dir.file("missing.wav"), SoundStatus::NotFound},
      {"folder", dir.path(), SoundStatus::NotFound},
      {"text", writeFile(dir, "text.wav", Bytes{'h', 'e', 'l', 'l', 'o'}), SoundStatus::Malformed},
      {"truncated header", writeFile(dir, "cut.wav", cut), SoundStatus::Malformed},
      {"adpcm", writeFile(dir, "adpcm.wav",
                          lumadex::testing::Riff({lumadex::testing::Chunk(
                                                      "fmt ", lumadex::testing::FmtBody(
                                                                  {.tag = 2, .bits = 4, .blockAlign = 256})),
                                                  lumadex::testing::Chunk("data", Bytes(512, 0))})),
       SoundStatus::Unsupported},
  };
  auto gate = std::make_shared<Gate>();
  // The gate is opened in advance, so a file that wrongly reached the sink would not block. The
  // started count of 0 is what proves that none did.
  gate->open = true;
  AsyncSoundPlayer player(std::make_unique<GatedSink>(gate));
  for (const Row& row : rows) {
    EXPECT_EQ(player.PlayImageSound(row.path), row.expected) << row.name;
    EXPECT_FALSE(player.playing()) << row.name;
  }
  EXPECT_EQ(gate->started, 0);
  // After every refusal, the player still starts a good file at once.
  std::string good = writeFile(dir, "good.wav", lumadex::testing::ToneWav(440, 0.01));
  EXPECT_EQ(player.PlayImageSound(good), SoundStatus::Started);
  ASSERT_TRUE(player.waitIdle(5s));
  EXPECT_EQ(gate->started, 1);
}

// The gate is never released, so the sink can only return through stop. One stop, reached in well
// under 2 s, shows the destructor stops the sound and joins instead of waiting for it.
TEST(SoundPlayer, DestructorCutsOffAPlayingSoundAndJoins) {
  TempDir dir;
  std::string path = writeFile(dir, "tone.wav", lumadex::testing::ToneWav(440, 0.01));
  auto gate = std::make_shared<Gate>();
  auto start = std::chrono::steady_clock::now();
  {
    AsyncSoundPlayer player(std::make_unique<GatedSink>(gate));
    ASSERT_EQ(player.PlayImageSound(path), SoundStatus::Started);
    ASSERT_TRUE(gate->waitStarted(1));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(gate->stopped, 1);
}

TEST(RecordingSoundPlayer, RemembersRequestsAndAnswersBusyWhenTold) {
  // The fake records every request but adds a request to played only while busy is false.
  RecordingSoundPlayer fake;
  EXPECT_EQ(fake.PlayImageSound("/a.wav"), SoundStatus::Started);
  fake.busy = true;
  EXPECT_EQ(fake.PlayImageSound("/b.wav"), SoundStatus::Busy);
  EXPECT_EQ(fake.requests, (std::vector<std::string>{"/a.wav", "/b.wav"}));
  EXPECT_EQ(fake.played, (std::vector<std::string>{"/a.wav"}));
}

// Everything written to standard error while `body` runs.
template <typename Body>
std::string stderrOf(Body body) {
  TempDir dir;
  std::string path = dir.file("stderr.txt");
  // stdio buffers are flushed before fd 2 is swapped and again after body runs. Text written to
  // stderr therefore lands on the side it was written for.
  std::fflush(stderr);
  // The real stderr is kept on a spare descriptor, fd 2 points at the file while body runs, and
  // then the real one is restored. Writes made directly to fd 2, not only writes through stdio,
  // are captured.
  int saved = ::dup(2);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, 2);
  ::close(fd);
  body();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  return lumadex::testing::ReadText(path);
}

TEST(SystemSoundPlayer, WithoutAnyDeviceIsSilentAndQuiet) {
  TempDir dir;
  std::string path = writeFile(dir, "tone.wav", lumadex::testing::ToneWav(440, 0.1));
  SoundStatus started = SoundStatus::Busy, outcome = SoundStatus::Started;
  std::string noise = stderrOf([&] {
    // The server address points at a socket that does not exist, and the ALSA device name does not
    // exist either, so no output can be opened.
    auto player = MakeSystemSoundPlayer({.pulseServer = "unix:" + dir.file("no-server"),
                                         .alsaDevice = "lumadex_no_such_device"});
    // PlayImageSound answers Started before any device is tried. The lack of a device shows up
    // later, in lastOutcome().
    started = player->PlayImageSound(path);
    // A failed ASSERT here returns only from the lambda, so stderr is still restored.
    ASSERT_TRUE(player->waitIdle(10s));
    outcome = player->lastOutcome();
  });
  EXPECT_EQ(started, SoundStatus::Started);
  EXPECT_EQ(outcome, SoundStatus::NoDevice);
  // No library message may reach stderr while the player searches for a device.
  EXPECT_EQ(noise, "");
}

TEST(SystemSoundPlayer, FallsBackToTheSoundCardWhenNoServerAnswers) {
  TempDir dir;
  Bytes wav = lumadex::testing::ToneWav(440, 0.05, 8000);
  std::string path = writeFile(dir, "tone.wav", wav);
  std::string raw = dir.file("card.raw");
  // ALSA's file plugin stands in for a sound card: it keeps what it is given.
  auto player = MakeSystemSoundPlayer({.pulseServer = "unix:" + dir.file("no-server"),
                                       .alsaDevice = "file:'" + raw + "',raw"});
  ASSERT_EQ(player->PlayImageSound(path), SoundStatus::Started);
  ASSERT_TRUE(player->waitIdle(10s));
  EXPECT_EQ(player->lastOutcome(), SoundStatus::Started);
  Bytes samples = lumadex::testing::ToneSamples(440, 0.05, 8000);
  std::string kept = lumadex::testing::ReadText(raw);
  // Only the first samples.size() bytes are compared, so anything the device writes after the tone
  // does not matter.
  ASSERT_GE(kept.size(), samples.size());
  EXPECT_EQ(kept.substr(0, samples.size()), std::string(samples.begin(), samples.end()));
}

// Plays a 440 Hz tone through the sound server named by PULSE_SERVER and
// records the test sink's monitor meanwhile. scripts/start-test-audio
// starts such a server; without one the test is skipped.
TEST(SystemSoundPlayer, ToneReachesTheSoundServer) {
  lumadex::testing::SinkRecorder recorder;
  // open() returns an empty string on success and otherwise the reason to skip.
  if (std::string why = recorder.open(); !why.empty()) GTEST_SKIP() << why;
  constexpr std::uint32_t kRate = lumadex::testing::SinkRecorder::kRate;

  TempDir dir;
  std::string path = writeFile(dir, "tone.wav", lumadex::testing::ToneWav(440, 0.6, kRate));
  recorder.start(2);
  auto player = MakeSystemSoundPlayer();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(player->PlayImageSound(path), SoundStatus::Started);
  // The second request is made while the first tone plays, so it is Busy.
  EXPECT_EQ(player->PlayImageSound(path), SoundStatus::Busy);
  const std::vector<std::int16_t>& recorded = recorder.samples();
  ASSERT_TRUE(player->waitIdle(10s));
  EXPECT_EQ(player->lastOutcome(), SoundStatus::Started);
  ASSERT_FALSE(recorded.empty()) << recorder.error();

  using lumadex::testing::PowerAt;
  // The RMS is measured on 16-bit samples. The power at 440 Hz must be over 100 times the power at
  // 1000 Hz and at 300 Hz, so silence, noise or a wrong pitch fails.
  double rms = lumadex::testing::Rms(recorded);
  double at440 = PowerAt(recorded, 440, kRate);
  double at1000 = PowerAt(recorded, 1000, kRate);
  double at300 = PowerAt(recorded, 300, kRate);
  RecordProperty("rms", std::to_string(rms));
  EXPECT_GT(rms, 1000) << "the sink's monitor heard (almost) nothing";
  EXPECT_GT(at440, 100 * at1000);
  EXPECT_GT(at440, 100 * at300);

  // A long sound is cut off when the player goes, without waiting for its end.
  std::string longTone = writeFile(dir, "long.wav", lumadex::testing::ToneWav(440, 8, kRate));
  ASSERT_EQ(player->PlayImageSound(longTone), SoundStatus::Started);
  std::this_thread::sleep_for(300ms);
  auto start = std::chrono::steady_clock::now();
  player.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace
}  // namespace lumadex::platform
