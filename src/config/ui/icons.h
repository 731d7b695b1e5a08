// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The program's own pictures for the toolbar, the queue label, the list's
// move arrows, the fit status and the window, drawn as vector shapes so
// they stay crisp at any screen density.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace lumadex::config::ui {

enum class Picture {
  AddImage,
  Sequential,
  Random,
  Help,
  Queue,
  Position,
  MoveUp,
  MoveUpInactive,
  MoveDown,
  MoveDownInactive,
  FitStatus1,  // shown at its own size
  FitStatus2,  // enlarged
  FitStatus3,  // reduced
  FitStatus4,  // a fixed size
  FitStatus5,  // too large for the screen; cropped or tiled
  Window,
};

// The picture at `width` x `height` device-independent pixels for a screen
// of this pixel ratio.
QPixmap DrawPicture(Picture p, int width, int height, qreal devicePixelRatio);

// The window icon at the usual sizes.
QIcon WindowIcon();

}  // namespace lumadex::config::ui
