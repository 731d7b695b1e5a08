// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

#include "common/numeric.h"

namespace lumadex::saver {

// A stored colour value (red in the low byte) as a Qt colour.
inline QColor ColorOfValue(Int32 value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

}  // namespace lumadex::saver
