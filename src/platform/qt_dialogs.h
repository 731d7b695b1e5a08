// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "platform/dialogs.h"

namespace lumadex::platform {

// A window with this property set true is hidden while one of the boxes
// below is up and shown again afterwards (a window that stays on top of the
// others and would cover the box).
inline constexpr const char* kStepsAsideForBoxes = "stepsAsideForBoxes";

// Modal Qt message and input boxes, titled with the program title. Each
// comes up in front with the keyboard.
class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(std::string title) : title_(std::move(title)) {}
  void message(const std::string& text) override;
  Answer askYesNo(const std::string& text) override;
  Answer askYesNoCancel(const std::string& text) override;
  std::optional<std::string> input(const std::string& prompt, const std::string& title,
                                   const std::string& initial) override;

 private:
  std::string title_;
};

}  // namespace lumadex::platform
