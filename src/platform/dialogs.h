// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Message boxes and input boxes, behind one interface so that tests can
// script the answers. Every box is modal and titled with the program title
// unless a title is given.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace lumadex::platform {

enum class Answer { Ok, Yes, No, Cancel };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message with only an OK button.
  virtual void message(const std::string& text) = 0;
  // A question with Yes and No.
  virtual Answer askYesNo(const std::string& text) = 0;
  // A question with Yes, No and Cancel.
  virtual Answer askYesNoCancel(const std::string& text) = 0;
  // An input box; nothing when the user cancels. An empty answer is "".
  virtual std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                           const std::string& initial) = 0;
};

// Shows nothing: for the previews, which draw inside another program's
// window and never put up a box of their own. Questions get the answer that
// changes nothing (No, Cancel, no input).
class SilentDialogs : public Dialogs {
 public:
  void message(const std::string&) override {}
  Answer askYesNo(const std::string&) override { return Answer::No; }
  Answer askYesNoCancel(const std::string&) override { return Answer::Cancel; }
  std::optional<std::string> input(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

// Shows nothing and keeps the messages, for a window that shows them in its
// own way: the drawing process of a locked session, whose boxes would sit
// beneath the lock's cover where nobody could see or answer them.
class HeldDialogs : public SilentDialogs {
 public:
  std::vector<std::string> messages;
  void message(const std::string& text) override { messages.push_back(text); }
};

// A test double: records every box it was shown and gives scripted answers
// in order (No for questions and cancel for input boxes when the script runs out).
class ScriptedDialogs : public Dialogs {
 public:
  struct Shown {
    std::string kind;  // "message", "yesno", "yesnocancel", "input"
    std::string text;
    std::string title;
  };
  std::vector<Shown> shown;
  std::deque<Answer> answers;
  std::deque<std::optional<std::string>> inputs;

  void message(const std::string& text) override { shown.push_back({"message", text, {}}); }
  Answer askYesNo(const std::string& text) override {
    shown.push_back({"yesno", text, {}});
    return next(Answer::No);
  }
  Answer askYesNoCancel(const std::string& text) override {
    shown.push_back({"yesnocancel", text, {}});
    return next(Answer::Cancel);
  }
  std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                   const std::string&) override {
    shown.push_back({"input", prompt, title});
    if (inputs.empty()) return std::nullopt;
    auto v = inputs.front();
    inputs.pop_front();
    return v;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& s : shown)
      if (s.kind == "message") out.push_back(s.text);
    return out;
  }

 private:
  Answer next(Answer fallback) {
    if (answers.empty()) return fallback;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace lumadex::platform
