// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The text of XScreenSaver's settings file (~/.xscreensaver): reading which
// module it runs, putting ours in, and taking ours out again. The file is
// the user's and XScreenSaver's settings tool rewrites it in its own layout,
// so every rule here reads the list by its meaning (a "programs:" resource
// continued over lines, entries separated by "\n"), never by our own layout.
#pragma once

#include <optional>
#include <string>

namespace lumadex::tool {

// What a settings text says about our module.
struct XScreenSaverChoice {
  int hacks = 0;                 // entries of the "programs:" list
  std::optional<int> ours;       // index of the first entry that runs lumadex32
  bool oursDisabled = false;     // that entry is switched off ("-" before it)
  std::string ourCommand;        // that entry's command line, as written
  std::string mode;              // the "mode:" value, empty when not set
  std::optional<int> selected;   // the "selected:" value, when it is a number
  // Whether XScreenSaver runs ours: the one mode with ours selected.
  bool runsOurs() const { return ours && mode == "one" && selected == ours; }
};

// Reads the list and the choice. An entry is ours when the first word of
// its command names a program called "lumadex32", in whatever form the
// settings tool wrote it ("/usr/bin/lumadex32 --root", with or without a
// label or a visual).
XScreenSaverChoice ReadXScreenSaverChoice(const std::string& settings);

// The settings text with our module run in "mode: one". When an entry of
// ours is listed already it is the one selected; otherwise `command` is put
// first in the list under the label "Lumadex32". Every other line is kept
// as it was. An empty text gives a file of those three settings.
std::string WithOurXScreenSaverHack(const std::string& settings, const std::string& command);

// Takes out what WithOurXScreenSaverHack put in, keeping every later change
// of the user: `before` is the text that enable started from (nothing when
// there was no file). Lines that still read as enable wrote them get their
// old text back; an entry of ours rewritten by the settings tool is removed
// from the list; "mode:" and "selected:" get their old values back while
// they still select ours, and "selected:" is moved down by one when it
// selects an entry after ours.
std::string WithoutOurXScreenSaverHack(const std::string& settings, const std::optional<std::string>& before,
                                       const std::string& command);

}  // namespace lumadex::tool
