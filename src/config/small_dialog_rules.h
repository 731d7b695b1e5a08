// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The rules of the small dialogs without their widgets: the delete dialog's
// texts and answer, the gamma dialog's texts and values, the default origin
// dialog's limits and stored texts, and the temporary-folder dialog's text.
#pragma once

#include <string>

#include "common/numeric.h"
#include "queue/editing.h"

namespace lumadex::config {

// ---- Delete Image ------------------------------------------------------------

struct DeleteFormTexts {
  std::string frameCaption;
  std::string note;  // empty and hidden with one row
  bool noteShown = false;
};
DeleteFormTexts DeleteFormTextsFor(bool severalSelected);
// OK with "From Queue Only" (true) or "From Queue and Disk"; Cancel or Esc.
queue::DeleteChoice DeleteChoiceOf(bool ok, bool queueOnly);

// ---- Set Gamma Correction ----------------------------------------------------

extern const char* const kGammaInstructions;
extern const char* const kGammaFewColorsWarning;
extern const char* const kGammaFileMissing;
// The instructions, with the warning below 256 colours.
std::string GammaInstructions(int screenColorDepth);
// The slider's value for a gamma value: gamma x 100 rounded, kept in 1..199.
int GammaSliderValue(float gamma);
// A gamma value as the dialog shows and stores it ("0.00").
std::string GammaText(double gamma);
// The value OK stores from the text: outside 0.01..1.99 it is 1.
float GammaOfText(const std::string& text);

// ---- Set Default Image Origins -----------------------------------------------

// "###0": the whole number, without grouping.
std::string OriginBoxText(Int16 value);
struct OriginAnswer {
  std::string leftText, topText;      // the boxes after OK limited them
  Int16 x = 0, y = 0;                 // the values kept in memory
  std::string storedX, storedY;       // what the settings get
};
// OK: each box is limited to -32000..32000 (its text replaced when out of
// range); the value is the number rounded to 16 bits; the stored text is
// the box's text, or empty when its number is below 1 (centred).
OriginAnswer OriginOk(const std::string& left, const std::string& top);

// ---- Temporary Files Directory -----------------------------------------------

std::string TempFolderText(const std::string& folder, const std::string& lineBreak);
// OK: the working folder when it exists as a folder, else the one in use.
std::string TempFolderAfterOk(const std::string& working, const std::string& inUse);

}  // namespace lumadex::config
