// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wav_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "support/temp_dir.h"
#include "support/wav_fixture.h"

namespace lumadex::platform {
namespace {

using namespace lumadex::testing;

// One case of the accept table: bytes assembled by the fixture helpers, and the format ParseWav
// must report for them. The name becomes the test name through the lambda passed to the
// instantiation.
struct AcceptRow {
  const char* name;
  Bytes file;
  SampleCoding coding;
  std::uint16_t channels;
  std::uint32_t rate;
  std::uint16_t bits;
  // Expected length of the sample buffer after the reader has trimmed it to whole frames. This can
  // be smaller than the bytes actually present in the data chunk.
  std::size_t sampleBytes;
};

class WavAccepts : public ::testing::TestWithParam<AcceptRow> {};

TEST_P(WavAccepts, ReadsFormatAndWholeFrames) {
  const AcceptRow& row = GetParam();
  WavResult r = ParseWav(row.file);
  // The streamed message is only evaluated when the assertion fails, so std::get<SoundStatus> runs
  // only when the result really holds a status.
  ASSERT_TRUE(std::holds_alternative<WavSound>(r)) << SoundStatusText(std::get<SoundStatus>(r));
  const WavSound& s = std::get<WavSound>(r);
  EXPECT_EQ(s.format.coding, row.coding);
  EXPECT_EQ(s.format.channels, row.channels);
  EXPECT_EQ(s.format.sampleRate, row.rate);
  EXPECT_EQ(s.format.bitsPerSample, row.bits);
  EXPECT_EQ(s.samples.size(), row.sampleBytes);
  // Whatever the declared data size, the kept samples must divide evenly into frames of the
  // reported format.
  EXPECT_EQ(s.samples.size() % s.format.frameBytes(), 0u);
}

// FmtBody({}) yields mono 16-bit at 44100 Hz, as the Pcm16Mono row shows. With 8 bits the coding
// turns unsigned: 6 bytes are 3 stereo frames of 2 bytes. For tag 0xFFFE the coding comes from
// subTag, so subTag 3 gives Float just as tag 3 does. In the last row 7 bytes are present under a
// declared size of 0xFFFFFFF0. A 16-bit mono frame is 2 bytes, so 3 frames (6 bytes) survive.
INSTANTIATE_TEST_SUITE_P(
    Table, WavAccepts,
    ::testing::Values(
        AcceptRow{"Pcm16Mono", Riff({Chunk("fmt ", FmtBody({})), Chunk("data", Filled(8))}),
                  SampleCoding::SignedInt, 1, 44100, 16, 8},
        AcceptRow{"Pcm8StereoIsUnsigned",
                  Riff({Chunk("fmt ", FmtBody({.channels = 2, .rate = 11025, .bits = 8})), Chunk("data", Filled(6))}),
                  SampleCoding::UnsignedInt, 2, 11025, 8, 6},
        AcceptRow{"Pcm24", Riff({Chunk("fmt ", FmtBody({.rate = 96000, .bits = 24})), Chunk("data", Filled(9))}),
                  SampleCoding::SignedInt, 1, 96000, 24, 9},
        AcceptRow{"Pcm32", Riff({Chunk("fmt ", FmtBody({.channels = 2, .bits = 32})), Chunk("data", Filled(16))}),
                  SampleCoding::SignedInt, 2, 44100, 32, 16},
        AcceptRow{"Float32", Riff({Chunk("fmt ", FmtBody({.tag = 3, .rate = 48000, .bits = 32})), Chunk("data", Filled(8))}),
                  SampleCoding::Float, 1, 48000, 32, 8},
        AcceptRow{"ExtensibleSixChannel24",
                  Riff({Chunk("fmt ", FmtBody({.tag = 0xFFFE, .channels = 6, .rate = 48000, .bits = 24})),
                        Chunk("data", Filled(36))}),
                  SampleCoding::SignedInt, 6, 48000, 24, 36},
        AcceptRow{"ExtensibleFloatEightChannel",
                  Riff({Chunk("fmt ", FmtBody({.tag = 0xFFFE, .channels = 8, .bits = 32, .subTag = 3})),
                        Chunk("data", Filled(32))}),
                  SampleCoding::Float, 8, 44100, 32, 32},
        // A LIST chunk first and an odd-sized chunk (with its pad byte) between fmt and data.
        AcceptRow{"UnknownChunksSkippedWithPadding",
                  Riff({Chunk("LIST", Filled(10)), Chunk("fmt ", FmtBody({})), Chunk("junk", Filled(3)),
                        Chunk("data", Filled(4))}),
                  SampleCoding::SignedInt, 1, 44100, 16, 4},
        // Streaming writers leave a data size that runs past the end; the
        // odd byte at the end is half a frame and is dropped.
        AcceptRow{"OverlongDataCutToWholeFrames",
                  Riff({Chunk("fmt ", FmtBody({})), Chunk("data", Filled(7), 0xFFFFFFF0u, false)}),
                  SampleCoding::SignedInt, 1, 44100, 16, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// One refusal case and the status it must produce. maxData passes through to ParseWav and keeps
// the library default unless a row sets it, as only DataAboveLimit does.
struct RefuseRow {
  const char* name;
  Bytes file;
  SoundStatus expected;
  std::size_t maxData = kWavDefaultMaxData;
};

class WavRefuses : public ::testing::TestWithParam<RefuseRow> {};

TEST_P(WavRefuses, WithItsReason) {
  const RefuseRow& row = GetParam();
  WavResult r = ParseWav(row.file, row.maxData);
  // A refusal must never come back as a sound, whatever the expected status.
  ASSERT_TRUE(std::holds_alternative<SoundStatus>(r));
  EXPECT_EQ(std::get<SoundStatus>(r), row.expected) << SoundStatusText(std::get<SoundStatus>(r));
}

// Takes the vector by value and truncates it to n bytes, to build headers that stop early.
Bytes Cut(Bytes b, std::size_t n) {
  b.resize(n);
  return b;
}

// A well-ordered file, fmt then data, where only the format fields and the data length vary. Each
// refusal built with it is therefore due to the format alone.
Bytes withFmt(const FmtFields& format, std::size_t dataBytes = 8) {
  return Riff({Chunk("fmt ", FmtBody(format)), Chunk("data", Filled(dataBytes))});
}

// Structural damage gives Malformed, a well-formed but out-of-range format gives Unsupported, and
// too much data gives TooLarge. LessThanOneFrame has a 4-byte stereo 16-bit frame but only 3 data
// bytes. NineChannels carries 18 bytes, exactly one frame, so only the channel count is refused.
// TwelveBit keeps a consistent blockAlign of 2, so only the bit depth is refused. DataAboveLimit
// has 102 bytes against a limit of 100.
INSTANTIATE_TEST_SUITE_P(
    Table, WavRefuses,
    ::testing::Values(
        RefuseRow{"Empty", {}, SoundStatus::Malformed},
        RefuseRow{"HeaderOnly", Riff({}), SoundStatus::Malformed},
        RefuseRow{"NotWave", Riff({Chunk("fmt ", FmtBody({})), Chunk("data", Filled(4))}, "AVI "),
                  SoundStatus::Malformed},
        RefuseRow{"DataBeforeFmt", Riff({Chunk("data", Filled(4)), Chunk("fmt ", FmtBody({}))}), SoundStatus::Malformed},
        RefuseRow{"NoData", Riff({Chunk("fmt ", FmtBody({}))}), SoundStatus::Malformed},
        RefuseRow{"FmtTooShort", Riff({Chunk("fmt ", Filled(14)), Chunk("data", Filled(4))}), SoundStatus::Malformed},
        RefuseRow{"TwoFmtChunks", Riff({Chunk("fmt ", FmtBody({})), Chunk("fmt ", FmtBody({})), Chunk("data", Filled(4))}),
                  SoundStatus::Malformed},
        RefuseRow{"ChunkRunsPastEnd", Riff({Chunk("fmt ", FmtBody({})), Chunk("LIST", Filled(4), 0xFFFFFFF0u)}),
                  SoundStatus::Malformed},
        RefuseRow{"FmtRunsPastEnd", Riff({Chunk("fmt ", FmtBody({}), 0x7FFFFFFFu)}), SoundStatus::Malformed},
        RefuseRow{"ZeroChannels", withFmt({.channels = 0}), SoundStatus::Malformed},
        RefuseRow{"ZeroRate", withFmt({.rate = 0}), SoundStatus::Malformed},
        RefuseRow{"BlockAlignWrong", withFmt({.blockAlign = 3}), SoundStatus::Malformed},
        RefuseRow{"LessThanOneFrame", withFmt({.channels = 2}, 3), SoundStatus::Malformed},
        RefuseRow{"ExtensibleTooShort",
                  Riff({Chunk("fmt ", Cut(FmtBody({.tag = 0xFFFE}), 30)), Chunk("data", Filled(4))}),
                  SoundStatus::Malformed},
        RefuseRow{"Adpcm", withFmt({.tag = 2, .bits = 4, .blockAlign = 256}), SoundStatus::Unsupported},
        RefuseRow{"TwelveBit", withFmt({.bits = 12, .blockAlign = 2}), SoundStatus::Unsupported},
        RefuseRow{"Float64", withFmt({.tag = 3, .bits = 64}), SoundStatus::Unsupported},
        RefuseRow{"NineChannels", withFmt({.channels = 9}, 18), SoundStatus::Unsupported},
        RefuseRow{"RateTooLow", withFmt({.rate = 500}), SoundStatus::Unsupported},
        RefuseRow{"RateTooHigh", withFmt({.rate = 768000}), SoundStatus::Unsupported},
        RefuseRow{"ExtensibleForeignGuid", withFmt({.tag = 0xFFFE, .standardGuid = false}), SoundStatus::Unsupported},
        RefuseRow{"DataAboveLimit", withFmt({}, 102), SoundStatus::TooLarge, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// Every cut of a valid file (with an odd chunk and an extensible header)
// is either read or refused; none reads past the end (the sanitizer build
// checks that).
TEST(WavReader, EveryTruncationIsReadOrRefused) {
  // The odd 5-byte LIST chunk needs a pad byte. The extensible stereo 16-bit format gives 4-byte
  // frames, so the 40 data bytes are 10 frames.
  Bytes file = Riff({Chunk("LIST", Filled(5)), Chunk("fmt ", FmtBody({.tag = 0xFFFE, .channels = 2})),
                     Chunk("data", Filled(40))});
  // The full file must parse, so every refusal in the loop is caused by the cut alone.
  ASSERT_TRUE(std::holds_alternative<WavSound>(ParseWav(file)));
  // Covers every proper prefix, from the empty one up to one byte short of the whole file. The
  // span views the prefix without copying it.
  for (std::size_t n = 0; n < file.size(); ++n) {
    WavResult r = ParseWav(std::span(file.data(), n));
    if (auto* s = std::get_if<WavSound>(&r)) {
      // A prefix may be accepted when the data chunk is only partly present. Its samples must
      // still be whole 4-byte frames; n is printed on failure.
      EXPECT_EQ(s->samples.size() % 4, 0u) << n;
    }
  }
}

// The missing file, the directory, the FIFO and the empty path must all give NotFound. Opening a
// FIFO that has no writer would wait, so the one-second bound shows it was refused without being
// opened for reading.
TEST(WavReader, LoadRefusesWhatIsNoRegularFileWithoutBlocking) {
  TempDir dir;
  std::string fifo = dir.file("pipe.wav");
  // The FIFO has no writer at any point in this test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {dir.file("missing.wav"), dir.path(), fifo, std::string()}) {
    auto start = std::chrono::steady_clock::now();
    WavResult r = LoadWavFile(path);
    ASSERT_TRUE(std::holds_alternative<SoundStatus>(r)) << path;
    EXPECT_EQ(std::get<SoundStatus>(r), SoundStatus::NotFound) << path;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << path;
  }
}

// An 8 MiB file (8 << 20 bytes) against a limit of 1024 must give TooLarge. Only the first bytes
// were written, so the rest of the file is a hole.
TEST(WavReader, LoadRefusesOversizedFileBeforeReadingIt) {
  TempDir dir;
  std::string path = dir.file("huge.wav");
  Bytes head = withFmt({}, 8);
  WriteText(path, std::string(head.begin(), head.end()));
  // A sparse file far above the limit: refused by its size alone.
  std::filesystem::resize_file(path, 8u << 20);
  WavResult big = LoadWavFile(path, 1024);
  ASSERT_TRUE(std::holds_alternative<SoundStatus>(big));
  EXPECT_EQ(std::get<SoundStatus>(big), SoundStatus::TooLarge);

  // A small valid file loaded with the default limit is accepted, so the refusal above comes from
  // the limit and not from loading in general.
  std::string ok = dir.file("tone.wav");
  Bytes tone = ToneWav(440, 0.01);
  WriteText(ok, std::string(tone.begin(), tone.end()));
  EXPECT_TRUE(std::holds_alternative<WavSound>(LoadWavFile(ok)));
}

}  // namespace
}  // namespace lumadex::platform
