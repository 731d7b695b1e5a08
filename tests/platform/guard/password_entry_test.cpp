// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/password_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/guard/secret_buffer.h"

namespace lumadex::platform::guard {
namespace {

using std::chrono::milliseconds;

// Builds a printable key whose text is s; the text is copied into the EntryKey.
EntryKey text(const char* s) { return {EntryKey::Kind::Text, s}; }
// Builds a non-text key such as Enter or Backspace, with empty text.
EntryKey kind(EntryKey::Kind k) { return {k, {}}; }

// The fixture gives the entry three callbacks: a verifier, a delay rule and a clock for when the
// check finished.
class PasswordEntryTest : public ::testing::Test {
 protected:
  std::vector<std::string> checked;  // what the verifier was given
  // The verifier records every password it is given and accepts only "s3same". The delay is one
  // second per failure counted so far. The third callback reports checkedAt as the moment the
  // check ended.
  PasswordEntry entry{[this](std::string_view p) {
                        checked.emplace_back(p);
                        return p == "s3same";
                      },
                      [](int failures) { return milliseconds(1000 * failures); },
                      [this] { return checkedAt; }};
  // Tests move t0 forward themselves; the entry takes time only from the arguments, so the real
  // clock's value does not matter.
  Clock::time_point t0 = Clock::now();
  Clock::time_point checkedAt{};  // when the verifier is done; before t0 unless a test sets it

  // Sends one Text key per character and returns only the last reply; for an empty string it
  // returns a default EntryReply.
  EntryReply type(const std::string& s, Clock::time_point at) {
    EntryReply last;
    for (char ch : s) last = entry.key(text(std::string(1, ch).c_str()), at);
    return last;
  }
};

TEST_F(PasswordEntryTest, RequestStartsEntryAndReportsCountsOnly) {
  EXPECT_FALSE(entry.consumesKeys());
  // A request opens the entry and tells the drawer the count of typed characters, never the
  // characters themselves.
  EntryReply r = entry.request(t0);
  ASSERT_EQ(r.toDrawer.size(), 1u);
  EXPECT_EQ(r.toDrawer[0], passwordProgress(0));
  EXPECT_TRUE(entry.consumesKeys());
  r = type("s3s", t0);
  EXPECT_EQ(r.toDrawer, std::vector<Message>{passwordProgress(3)});
  r = entry.key(kind(EntryKey::Kind::Backspace), t0);
  EXPECT_EQ(r.toDrawer, std::vector<Message>{passwordProgress(2)});
  r = entry.key(kind(EntryKey::Kind::Other), t0);  // Shift, F1, ...: nothing changes
  EXPECT_TRUE(r.toDrawer.empty());
  r = entry.key(kind(EntryKey::Kind::ClearLine), t0);
  EXPECT_EQ(r.toDrawer, std::vector<Message>{passwordProgress(0)});
}

TEST_F(PasswordEntryTest, RightPasswordUnlocksAndTellsTheDrawerToQuit) {
  entry.request(t0);
  type("s3same", t0);
  EntryReply r = entry.key(kind(EntryKey::Kind::Enter), t0);
  EXPECT_TRUE(r.unlock);
  EXPECT_EQ(r.toDrawer, (std::vector<Message>{passwordResult(PasswordOutcome::Accepted), quit()}));
  EXPECT_EQ(checked, std::vector<std::string>{"s3same"});
}

// Each round fails once more, so the delay grows: 1000, then 2000, then 3000 ms. The Refused
// answer is held until the deadline and sent by tick.
TEST_F(PasswordEntryTest, WrongPasswordIsAnsweredOnlyAfterAGrowingDelay) {
  for (int failure = 1; failure <= 3; ++failure) {
    entry.request(t0);
    type("guess", t0);
    EntryReply r = entry.key(kind(EntryKey::Kind::Enter), t0);
    EXPECT_FALSE(r.unlock);
    // The wrong answer is not sent at once, so timing the reply gives no hint before the delay has
    // passed.
    EXPECT_TRUE(r.toDrawer.empty()) << "answered before the delay";
    EXPECT_TRUE(entry.consumesKeys());
    ASSERT_TRUE(entry.deadline());
    // checkedAt is still before t0, so the deadline counts from the Enter time. In round 2 this is
    // t0 + 2000 ms.
    EXPECT_EQ(*entry.deadline(), t0 + milliseconds(1000 * failure));
    // Keys typed while waiting are dropped, Enter included.
    EXPECT_TRUE(type("s3same", t0 + milliseconds(10)).toDrawer.empty());
    EXPECT_FALSE(entry.key(kind(EntryKey::Kind::Enter), t0 + milliseconds(20)).unlock);
    // One millisecond short of the deadline gives nothing; the exact deadline gives Refused.
    EXPECT_TRUE(entry.tick(t0 + milliseconds(1000 * failure - 1)).toDrawer.empty());
    r = entry.tick(t0 + milliseconds(1000 * failure));
    EXPECT_EQ(r.toDrawer, std::vector<Message>{passwordResult(PasswordOutcome::Refused)});
    EXPECT_TRUE(entry.consumesKeys());  // open for the next try
    EXPECT_EQ(entry.failures(), failure);
    // Moves t0 to the answer time so the next round starts after this one's delay.
    t0 += milliseconds(1000 * failure);
  }
  EXPECT_EQ(checked.size(), 3u);  // the keys typed during the delays were never checked
  // The next try starts empty (a request changes nothing) and can succeed.
  EXPECT_EQ(entry.request(t0).toDrawer, std::vector<Message>{passwordProgress(0)});
  type("s3same", t0);
  EXPECT_TRUE(entry.key(kind(EntryKey::Kind::Enter), t0).unlock);
}

TEST_F(PasswordEntryTest, TheOpeningKeyIsTheFirstCharacter) {
  // The key that opened the entry counts as the first character, so progress starts at 1 and
  // "3same" completes the password.
  EXPECT_EQ(entry.request(t0, "s").toDrawer, std::vector<Message>{passwordProgress(1)});
  type("3same", t0);
  EXPECT_TRUE(entry.key(kind(EntryKey::Kind::Enter), t0).unlock);
  EXPECT_EQ(checked, std::vector<std::string>{"s3same"});
}

TEST_F(PasswordEntryTest, AnOpenEntryAfterARefusalIsCancelledWhenLeftAlone) {
  entry.request(t0);
  type("guess", t0);
  entry.key(kind(EntryKey::Kind::Enter), t0);
  Clock::time_point refused = t0 + milliseconds(1000);
  // The refusal leaves the entry open. The idle timeout is then counted from the tick that
  // delivered Refused.
  ASSERT_EQ(entry.tick(refused).toDrawer, std::vector<Message>{passwordResult(PasswordOutcome::Refused)});
  EXPECT_TRUE(entry.tick(refused + kEntryTimeout - milliseconds(1)).toDrawer.empty());
  EXPECT_EQ(entry.tick(refused + kEntryTimeout).toDrawer,
            std::vector<Message>{passwordResult(PasswordOutcome::Cancelled)});
  EXPECT_FALSE(entry.consumesKeys());
}

TEST_F(PasswordEntryTest, EscapeAndIdlenessCancelWithoutChecking) {
  entry.request(t0);
  type("s3same", t0);
  EntryReply r = entry.key(kind(EntryKey::Kind::Escape), t0);
  EXPECT_EQ(r.toDrawer, std::vector<Message>{passwordResult(PasswordOutcome::Cancelled)});
  EXPECT_FALSE(entry.consumesKeys());

  entry.request(t0);
  // The timeout counts from the last key at t0 + 1000 ms, not from the request at t0.
  type("s3", t0 + milliseconds(1000));
  EXPECT_TRUE(entry.tick(t0 + milliseconds(1000) + kEntryTimeout - milliseconds(1)).toDrawer.empty());
  r = entry.tick(t0 + milliseconds(1000) + kEntryTimeout);
  EXPECT_EQ(r.toDrawer, std::vector<Message>{passwordResult(PasswordOutcome::Cancelled)});
  EXPECT_TRUE(checked.empty());
  // A new request starts from nothing: the old characters were wiped.
  EXPECT_EQ(entry.request(t0 + kEntryTimeout * 2).toDrawer, std::vector<Message>{passwordProgress(0)});
}

TEST_F(PasswordEntryTest, ANewDrawerRejoinsTheEntryAndCannotCutTheDelayShort) {
  // With no entry under way, a rejoin sends nothing.
  EXPECT_TRUE(entry.rejoin().toDrawer.empty());  // nothing under way
  entry.request(t0);
  type("s3s", t0);
  // The drawer died and a new one starts: it is told how far typing got,
  // and typing goes on.
  EXPECT_EQ(entry.rejoin().toDrawer, std::vector<Message>{passwordProgress(3)});
  type("ame", t0);
  entry.key(kind(EntryKey::Kind::Backspace), t0);
  type("e", t0);
  EXPECT_TRUE(entry.key(kind(EntryKey::Kind::Enter), t0).unlock);
}

TEST_F(PasswordEntryTest, ARequestDuringTheDelayChangesNothing) {
  entry.request(t0);
  type("guess", t0);
  entry.key(kind(EntryKey::Kind::Enter), t0);
  // A drawer started during the delay joins an empty entry and asks again.
  EXPECT_EQ(entry.rejoin().toDrawer, std::vector<Message>{passwordProgress(0)});
  EXPECT_TRUE(entry.request(t0 + milliseconds(300)).toDrawer.empty());
  EXPECT_TRUE(type("s3same", t0 + milliseconds(400)).toDrawer.empty());
  // Neither the request nor the keys during the delay moved the deadline.
  EXPECT_EQ(*entry.deadline(), t0 + milliseconds(1000));
  EXPECT_EQ(entry.tick(t0 + milliseconds(1000)).toDrawer,
            std::vector<Message>{passwordResult(PasswordOutcome::Refused)});
  EXPECT_EQ(checked.size(), 1u);
}

TEST_F(PasswordEntryTest, TheDelayRunsFromTheEndOfASlowCheck) {
  entry.request(t0);
  type("guess", t0);
  // The Enter time is t0, but the check ends at t0 + 700 ms. The 1000 ms delay runs from there,
  // which gives t0 + 1700 ms.
  checkedAt = t0 + milliseconds(700);  // the hash took 0.7 s
  entry.key(kind(EntryKey::Kind::Enter), t0);
  EXPECT_EQ(*entry.deadline(), t0 + milliseconds(1700));
  EXPECT_TRUE(entry.tick(t0 + milliseconds(1699)).toDrawer.empty());
  EXPECT_EQ(entry.tick(t0 + milliseconds(1700)).toDrawer.size(), 1u);
}

// The four characters take 1 + 2 + 3 + 4 = 10 bytes. Each backspace removes a whole UTF-8
// sequence, not one byte.
TEST(SecretBufferTest, BackspaceRemovesWholeCharactersAndCountsThem) {
  SecretBuffer s;
  ASSERT_TRUE(s.usable());
  EXPECT_TRUE(s.append("a"));
  EXPECT_TRUE(s.append("\xC3\xA9"));          // é
  EXPECT_TRUE(s.append("\xE2\x82\xAC"));      // €
  EXPECT_TRUE(s.append("\xF0\x9F\x98\x80"));  // a four-byte character
  EXPECT_EQ(s.characters(), 4u);
  EXPECT_EQ(s.view().size(), 10u);
  s.backspace();
  EXPECT_EQ(s.view(), "a\xC3\xA9\xE2\x82\xAC");
  s.backspace();
  s.backspace();
  EXPECT_EQ(s.view(), "a");
  s.backspace();
  s.backspace();  // on empty: nothing
  EXPECT_EQ(s.characters(), 0u);
  EXPECT_TRUE(s.view().empty());
}

// The capacity is counted in bytes. After kCapacity - 1 single bytes, one byte is left, so a
// two-byte character is refused whole, while "y" still fits. All the stored characters are one
// byte each, so the character count equals kCapacity.
TEST(SecretBufferTest, TakesNoMoreThanItsCapacity) {
  SecretBuffer s;
  for (std::size_t i = 0; i < SecretBuffer::kCapacity - 1; ++i) ASSERT_TRUE(s.append("x"));
  EXPECT_FALSE(s.append("\xC3\xA9"));  // would straddle the end: dropped whole
  EXPECT_TRUE(s.append("y"));
  EXPECT_FALSE(s.append("z"));
  EXPECT_EQ(s.characters(), SecretBuffer::kCapacity);
  EXPECT_EQ(s.view().back(), 'y');
}

}  // namespace
}  // namespace lumadex::platform::guard
