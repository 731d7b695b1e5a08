// SPDX-License-Identifier: GPL-3.0-or-later
//
// The decoders against pictures that other projects wrote: every input of
// the third-party corpus next to the source tree (../shared/corpus/images)
// is decoded by content and compared with the source's own reference
// rendering, or, where there is none, checked to be refused (files the
// source says must fail) or decoded (good and questionable files). Transparency
// is flattened over the grey box as the program shows it: the references
// (PNG, a JPEG for one bitmap) are read with our own decoders, which blend
// the same way. Files whose
// source gives no verdict only have to come back quickly without a crash.
// A short table lists the deliberate exceptions, each with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "imaging/decode_by_content.h"

#ifndef LUMADEX_CORPUS_DIR
#error "LUMADEX_CORPUS_DIR must name the conformance corpus"
#endif

namespace lumadex::imaging {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = LUMADEX_CORPUS_DIR;

// What the table lets a file do instead of the source's verdict.
enum class Allowed {
  kDiffers,   // decodes, but to a picture no reference shows
  kRefused,   // a valid file this program does not read
  kDecoded,   // a file the source marks bad that this program still shows
};

struct Exception {
  const char* path;
  Allowed allowed;
  const char* reason;
};

// Deliberate departures from the sources' verdicts, one reason each.
const Exception kExceptions[] = {
    // Bitmaps.
    {"image-rs/images/bmp/images/V3_A1_R5_G5_B5.bmp", Allowed::kDiffers,
     "alpha is zero everywhere, a writer's mistake: shown opaque, not as a blank grey box"},
    {"image-rs/images/bmp/images/V3_A1_R5_G5_B5_Top_Down.bmp", Allowed::kDiffers,
     "alpha is zero everywhere, a writer's mistake: shown opaque, not as a blank grey box"},
    {"image-rs/images/bmp/images/V3_A4_R4_G4_B4.bmp", Allowed::kDiffers,
     "alpha is zero everywhere, a writer's mistake: shown opaque, not as a blank grey box"},
    {"image-rs/images/bmp/images/V3_A4_R4_G4_B4_Top_Down.bmp", Allowed::kDiffers,
     "alpha is zero everywhere, a writer's mistake: shown opaque, not as a blank grey box"},
    {"bmpsuite/q/rgb32-111110.bmp", Allowed::kDiffers,
     "questionable 11-bit fields: the two references disagree with each other by one level too"},
    {"bmpsuite/q/pal1huffmsb.bmp", Allowed::kRefused,
     "questionable: OS/2 Huffman 1D compression, which no Windows program writes"},
    {"bmpsuite/q/rgba64.bmp", Allowed::kDiffers,
     "questionable 64-bit linear light: 96 pixels one level off in the conversion to sRGB"},
    // TARGA.
    {"image-rs/images/tga/testsuite/utc32.tga", Allowed::kDiffers,
     "extension area says the alpha is undefined (type 2) and it is zero everywhere: shown opaque"},
    {"kimageformats/tga/rgba.tga", Allowed::kDiffers,
     "4 alpha bits, read as declared; the reference's own blend rounds otherwise (up to 11 "
     "levels where alpha is low)"},
    {"kimageformats/tga/rgb16.tga", Allowed::kDiffers,
     "5-bit channels by one level: widened by rounding here, as in the BMP and TGA suites' "
     "references; this reference repeats the top bits"},
    // GIF.
    {"pillow/missing_background.gif", Allowed::kDiffers,
     "no verdict from its source; 14 pixels of the reference's first frame differ"},
    // JPEG.
    {"libjpeg-turbo/testimages/monkey12.jpg", Allowed::kRefused,
     "12-bit samples: the libjpeg-turbo here (2.1) reads only 8-bit JPEG"},
    // TIFF.
    {"image-rs/images/tiff/testsuite/hpredict.tiff", Allowed::kDiffers,
     "alpha declared associated and its colours fit that; the reference blends it as unassociated"},
    {"image-rs/images/tiff/testsuite/hpredict_packbits.tiff", Allowed::kDiffers,
     "alpha declared associated and its colours fit that; the reference blends it as unassociated"},
    {"pillow/tiff_16bit_RGBa.tiff", Allowed::kDiffers,
     "no verdict from its source; premultiplied 16-bit alpha, one level of rounding in the blend"},
    {"pillow/pil136.tiff", Allowed::kDiffers,
     "no verdict from its source; 3 pixels by one level in libtiff's YCbCr conversion"},
    {"image-rs/images/tiff/testsuite/ycbcr_lzw_broken.tif", Allowed::kRefused,
     "uncompressed YCbCr with subsampling that does not fit its strips; libtiff refuses it"},
    {"golang-image/testdata/invalid-palette-ref.tiff", Allowed::kDecoded,
     "libtiff reads every index of an 8-bit palette picture; the missing colours show black"},
};

// Channel tolerance for data coded with JPEG's lossy transform, where IDCT
// and upsampling legitimately differ between decoders.
constexpr int kJpegTolerance = 8;

struct Entry {
  std::string path, expect, note;
  std::vector<std::string> refs;
};

std::vector<Entry> ReadManifest() {
  std::vector<Entry> out;
  std::ifstream in(kCorpus / "manifest.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    if (f.size() < 4 || f[1] != "input") continue;
    Entry e{f[0], f[2], f.size() > 4 ? f[4] : "", {}};
    std::stringstream refs(f[3]);
    while (std::getline(refs, field, '|'))
      if (field != "-") e.refs.push_back(field);
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<std::uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const Exception* FindException(const std::string& path) {
  for (const Exception& e : kExceptions)
    if (path == e.path) return &e;
  return nullptr;
}

// Empty when the pictures agree within the tolerance, else what differs.
std::string Difference(const Image& got, const Image& ref, int tolerance) {
  if (got.width != ref.width || got.height != ref.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", reference " +
           std::to_string(ref.width) + "x" + std::to_string(ref.height);
  int worst = 0;
  std::size_t count = 0, first = 0;
  for (std::size_t i = 0; i < got.pixels.size(); i += 4) {
    int d = 0;
    for (std::size_t c = 0; c < 3; ++c)
      d = std::max(d, std::abs(int(got.pixels[i + c]) - int(ref.pixels[i + c])));
    if (d > tolerance) {
      if (count++ == 0) first = i / 4;
      worst = std::max(worst, d);
    }
  }
  if (count == 0) return {};
  std::size_t w = static_cast<std::size_t>(got.width);
  Rgb a = got.at(int(first % w), int(first / w)), b = ref.at(int(first % w), int(first / w));
  std::ostringstream s;
  s << count << " of " << got.pixels.size() / 4 << " pixels differ by up to " << worst
    << "; first at (" << first % w << "," << first / w << "): " << int(a.r) << "," << int(a.g)
    << "," << int(a.b) << " for " << int(b.r) << "," << int(b.g) << "," << int(b.b);
  return s.str();
}

// The outcome of one input, and why it is a failure (empty when it is not).
struct Outcome {
  std::string problem;
  bool exceptionUsed = false;
};

Outcome Check(const Entry& e, const ContentDecoder* decoder, const DecodeResult& r) {
  const Exception* ex = FindException(e.path);
  auto fail = [&](Allowed a, std::string what) {
    if (ex && ex->allowed == a) return Outcome{{}, true};
    return Outcome{std::move(what), false};
  };
  if (e.expect == "bad") {
    // Some sources only ask that a bad file not crash the reader (the BMP
    // suite's, fuzzing leftovers); their notes say where it must be refused.
    bool mustFail = e.note.find("must fail") != std::string::npos ||
                    e.note.find("must be refused") != std::string::npos;
    if (r.ok() && mustFail) return fail(Allowed::kDecoded, "decoded, but the source marks it bad");
    return {};
  }
  if (!e.refs.empty()) {
    if (!r.ok()) return fail(Allowed::kRefused, "refused with " + std::to_string(r.errorNumber()));
    int tolerance = decoder && std::string(decoder->name) == "jpeg" ? kJpegTolerance : 0;
    std::string diffs;
    for (const std::string& ref : e.refs) {
      auto want = DecodeByContent(ReadFile(kCorpus / ref), Limits{});
      if (!want.ok()) {
        diffs += "\n    reference " + ref + " unreadable";
        continue;
      }
      std::string d = Difference(r.value(), want.value(), tolerance);
      if (d.empty()) return {};
      diffs += "\n    " + ref + ": " + d;
    }
    return fail(Allowed::kDiffers, "differs from every reference:" + diffs);
  }
  if ((e.expect == "good" || e.expect == "questionable") && !r.ok())
    return fail(Allowed::kRefused, "refused with " + std::to_string(r.errorNumber()));
  return {};
}

// One source folder of the corpus per test, so that each shows on its own.
class Conformance : public ::testing::TestWithParam<std::string> {};

TEST_P(Conformance, EveryInputAsItsSourceSays) {
  if (!fs::is_directory(kCorpus))
    GTEST_SKIP() << "no conformance corpus at " << kCorpus.string();
  int checked = 0, failed = 0;
  for (const Entry& e : ReadManifest()) {
    if (e.path.compare(0, GetParam().size() + 1, GetParam() + "/") != 0) continue;
    ++checked;
    std::vector<std::uint8_t> data = ReadFile(kCorpus / e.path);
    auto start = std::chrono::steady_clock::now();
    const ContentDecoder* decoder = FindContentDecoder(data);
    DecodeResult r = DecodeByContent(data, Limits{});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
#if defined(__SANITIZE_ADDRESS__)
    constexpr double kMaxSeconds = 10;  // the sanitizers slow every decode
#else
    constexpr double kMaxSeconds = 1;
#endif
    EXPECT_LT(seconds, kMaxSeconds) << e.path;
    Outcome o = Check(e, decoder, r);
    if (!o.problem.empty()) {
      ++failed;
      ADD_FAILURE() << e.path << " (" << e.expect << "): " << o.problem;
    }
    const Exception* ex = FindException(e.path);
    if (ex && !o.exceptionUsed && o.problem.empty())
      ADD_FAILURE() << e.path << " is listed as an exception (" << ex->reason
                    << ") but now agrees with its source; remove it from the table";
  }
  EXPECT_GT(checked, 0) << "no inputs of " << GetParam() << " in the manifest";
  std::cout << GetParam() << ": " << checked << " inputs, " << failed << " failing\n";
}

INSTANTIATE_TEST_SUITE_P(Corpus, Conformance,
                         ::testing::Values("bmpsuite", "pngsuite", "pillow", "image-rs",
                                           "kimageformats", "pcx-crate", "gif-test-suite",
                                           "golang-image", "libtiff", "libjpeg-turbo"),
                         [](const auto& i) {
                           std::string n = i.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

// Every exception names a file that the manifest lists.
TEST(ConformanceExceptions, NameInputsOfTheCorpus) {
  if (!fs::is_directory(kCorpus))
    GTEST_SKIP() << "no conformance corpus at " << kCorpus.string();
  std::map<std::string, bool> inputs;
  for (const Entry& e : ReadManifest()) inputs[e.path] = true;
  for (const Exception& e : kExceptions)
    EXPECT_TRUE(inputs.count(e.path)) << e.path << " is not an input of the corpus";
}

// The corpus's Ultra HDR photo is only its first 48 kB: its MPF index gives
// the base picture 512,743 bytes, and the file stops right after the base
// picture's scan header, before any of its coded data. There is no picture
// to show, so it reads as cut short (the manifest gives no verdict); a
// whole Ultra HDR photo shows its base picture (jpeg_test.cpp).
TEST(ConformanceUltraHdr, TheCorpusPhotoIsCutBeforeItsPicture) {
  if (!fs::is_directory(kCorpus))
    GTEST_SKIP() << "no conformance corpus at " << kCorpus.string();
  const std::vector<std::uint8_t> data = ReadFile(kCorpus / "pillow/ultrahdr.jpg");
  ASSERT_EQ(data.size(), 48197u);
  const std::vector<std::uint8_t> sos{0xff, 0xda, 0x00, 0x0c};
  // The last scan header (the first is the EXIF thumbnail's) ends the file.
  ASSERT_EQ(std::find_end(data.begin(), data.end(), sos.begin(), sos.end()) - data.begin() + 14,
            static_cast<std::ptrdiff_t>(data.size()));
  InfoResult info = ReadInfoByContent(data, Limits{});
  ASSERT_TRUE(info.ok());
  EXPECT_EQ(info->width, 1512);
  EXPECT_EQ(info->height, 2688);
  EXPECT_EQ(DecodeByContent(data, Limits{}).error(), ImageError::kTruncated);
}

// Valid files of the corpus that the decoders once refused, each pinned to
// the picture other readers show, or to the one its values make where no
// reader here shows it. The manifest gives them no verdict, so the corpus
// test above would let a refusal by.
struct Reopened {
  const char* path;
  const char* fault;  // what made them refused
  int width, height;
  const char* samePictureAs;  // a corpus file with the same picture, or null
  std::uint64_t hash;         // else FNV-1a of the RGB bytes, top row first, or 0
  std::vector<std::pair<std::pair<int, int>, Rgb>> samples;
};

std::uint64_t RgbHash(const Image& img) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      Rgb c = img.at(x, y);
      for (std::uint8_t v : {c.r, c.g, c.b}) h = (h ^ v) * 0x100000001b3u;
    }
  return h;
}

class ConformanceReopened : public ::testing::TestWithParam<Reopened> {};

TEST_P(ConformanceReopened, ShowsWhatOtherReadersShow) {
  if (!fs::is_directory(kCorpus))
    GTEST_SKIP() << "no conformance corpus at " << kCorpus.string();
  const Reopened& c = GetParam();
  auto r = DecodeByContent(ReadFile(kCorpus / c.path), Limits{});
  ASSERT_TRUE(r.ok()) << c.path << " (" << c.fault << "): " << r.errorNumber();
  ASSERT_EQ(r->width, c.width);
  ASSERT_EQ(r->height, c.height);
  if (c.samePictureAs) {
    auto want = DecodeByContent(ReadFile(kCorpus / c.samePictureAs), Limits{});
    ASSERT_TRUE(want.ok());
    EXPECT_EQ(Difference(r.value(), want.value(), 0), "");
  }
  if (c.hash) {
    EXPECT_EQ(RgbHash(r.value()), c.hash);
  }
  for (const auto& [at, rgb] : c.samples) {
    Rgb got = r->at(at.first, at.second);
    EXPECT_TRUE(got.r == rgb.r && got.g == rgb.g && got.b == rgb.b)
        << "(" << at.first << "," << at.second << "): " << int(got.r) << "," << int(got.g) << ","
        << int(got.b);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pillow, ConformanceReopened,
    ::testing::Values(
        // bmpsuite's pal8.bmp with its pixel offset set to 54, the end of
        // the headers (the colour table of 252 colours lies between), and
        // the last row's padding byte cut off.
        Reopened{"pillow/mmap_error.bmp", "offset leaves out the colour table", 127, 64,
                 "bmpsuite/g/pal8.bmp", 0, {}},
        // A frame whose LZW codes start at 12 bits (minimum code size 11);
        // the hash is of the picture netpbm's giftopnm writes for it.
        Reopened{"pillow/issue_2811.gif", "minimum code size 11", 100, 100, nullptr,
                 0xb5c37a679993d76du,
                 {{{0, 0}, Rgb{56, 56, 56}}, {{80, 70}, Rgb{232, 232, 232}},
                  {{99, 99}, Rgb{168, 168, 184}}}},
        // A grey ramp from 65535 down to 0 in signed 32-bit samples: white
        // at the top, black at the bottom (netpbm's tifftopnm refuses
        // 32-bit samples).
        Reopened{"pillow/16_bit_binary_pgm.tiff", "signed 32-bit grey samples", 20, 100, nullptr,
                 0,
                 {{{0, 0}, Rgb{255, 255, 255}},
                  {{19, 10}, Rgb{229, 229, 229}},  // 58915 of 65535
                  {{5, 50}, Rgb{126, 126, 126}},   // 32437
                  {{0, 99}, Rgb{0, 0, 0}}}}),
    [](const auto& i) {
      std::string n = fs::path(i.param.path).stem().string();
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
}  // namespace lumadex::imaging
