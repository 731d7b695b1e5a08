// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The help topics that the dialogs' Help buttons open, by context number
// (the help folder's topics.lst gives each its page).
#pragma once

namespace lumadex::config {

inline constexpr int kResizeHelp = 8;            // both resize dialogs
inline constexpr int kThumbnailsHelp = 12;       // the thumbnail browser
inline constexpr int kAddImageHelp = 13;         // the file chooser adding images
inline constexpr int kQueueFileHelp = 16;        // the file chooser opening or saving a queue
inline constexpr int kDefaultOriginHelp = 18;    // the default origin dialog
inline constexpr int kRelinkHelp = 26;           // the file chooser relinking images
inline constexpr int kSoundFileHelp = 28;        // the file chooser picking a sound
inline constexpr int kGammaHelp = 30;            // the gamma dialog

inline constexpr int kHelpContexts[] = {kResizeHelp,        kThumbnailsHelp, kAddImageHelp, kQueueFileHelp,
                                        kDefaultOriginHelp, kRelinkHelp,     kSoundFileHelp, kGammaHelp};

}  // namespace lumadex::config
