// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Where everything sits in the configuration window, in device-independent
// pixels: relative to the client area under the menu bar, or to the page
// frame for the controls on a page. One table for the window code and its
// tests.
#pragma once

namespace lumadex::config::layout {

struct Box {
  int x, y, w, h;
};

// The tables were drawn for an interface font with a 13-pixel line and
// characters about 6 pixels wide on average; the windows use such a font
// (layout_font.h). Where a text needs more room than the design gave it,
// its box is wider here than designed, never narrower, and says so.
//
// The client area under the menu bar. The designed outer size is 563 x 459
// with the window frame, caption and menu bar included.
inline constexpr int kOuterWidth = 563;
inline constexpr int kOuterHeight = 459;
inline constexpr int kClientWidth = 557;
inline constexpr int kClientHeight = 416;
inline constexpr int kSmallScreenHeight = 481;  // below this the window sits at the top

inline constexpr Box kAddImage{10, 3, 24, 24};
inline constexpr Box kOrder{39, 3, 24, 24};
inline constexpr Box kHelp{170, 3, 24, 24};
inline constexpr Box kTabStrip{210, 195, 336, 26};
// Designed 262 wide (3924 x 2172 twips): the queue defaults' first line,
// "Default values are used for new image additions", needs 290.
inline constexpr Box kPropertiesFrame{220, 5, 300, 145};
inline constexpr Box kPage{5, 215, 545, 179};
inline constexpr Box kPane{37, 58, 152, 114};
inline constexpr Box kQueueIcon{60, kPage.y + kPage.h, 16, 19};
inline constexpr Box kQueueLabel{76, kPage.y + kPage.h, 416, 19};
inline constexpr Box kOkButton{500, 285, 31, 27};           // 468 x 408 twips
inline constexpr Box kCompanionNote{275, 23, 181, 130};     // 2712 x 1956 twips
inline constexpr Box kQueueList{55, 12, 432, 164};           // on the "Images" page

// The monitor's top-left corner and the toolbar's bottom edge.
inline constexpr int kMonitorX = 20;
inline constexpr int kMonitorY = 41;
inline constexpr int kToolbarEdgeX = kHelp.x + kHelp.w + 9;

// Tab captions on the strip: 948 x 192 twips each, the first at 60 twips,
// each next one 4 pixels after the one before.
inline constexpr int kTabLabelWidth = 63;
inline constexpr int kTabLabelHeight = 13;
inline constexpr int kTabLabelLeft0 = 4;
inline constexpr int kTabLabelTop = 8;
inline constexpr int kTabLabelGap = 4;
constexpr int TabLabelLeft(int i) { return kTabLabelLeft0 + i * (kTabLabelWidth + kTabLabelGap); }

// "Effects" page: check box i (1..15) in three columns of five.
inline constexpr int kEffectBoxWidth = 140;
inline constexpr int kEffectBoxHeight = 20;
constexpr Box EffectBox(int i) {
  return {40 + 143 * ((i - 1) / 5), 40 + 21 * ((i - 1) % 5), kEffectBoxWidth, kEffectBoxHeight};
}
inline constexpr Box kEffectsLabel{100, 19, 300, 17};
inline constexpr Box kCommonPalette{117, 145, 220, 20};
// Designed at 440, 120 as a two-line box of 90 x 34. Two lines of
// "Animate Preview Windows" need about 116 pixels, more than there is beside
// the third column of effects, so it takes three lines there: right of the
// longest effect caption, 40 high and ending above the every-monitor box.
inline constexpr Box kAnimatePreview{462, 114, 80, 40};
inline constexpr Box kEveryMonitorBox{340, 156, 200, 20};

// "Exit" page.
inline constexpr Box kMouseLabel{111, 50, 276, 21};
inline constexpr Box kSensitive{90, 96, 88, 21};
inline constexpr Box kNotSensitive{345, 96, 124, 21};
inline constexpr Box kSlider{90, 76, 333, 20};
inline constexpr int kExitLineY = 120;
inline constexpr int kExitLineX0 = 55;
inline constexpr int kExitLineX1 = 440;
inline constexpr Box kWallpaperBox{94, 129, 323, 29};
inline constexpr Box kSlideshowKeysBox{94, 156, 323, 20};

// "Entry" page: the inner frame, centred vertically in the page.
inline constexpr int kEntryInnerWidth = 460;
inline constexpr int kEntryInnerHeight = 160;
inline constexpr Box kEntryInner{25, (kPage.h - kEntryInnerHeight) / 2, kEntryInnerWidth, kEntryInnerHeight};

// The window's top edge on a screen of this height.
constexpr int WindowTop(int screenHeight) {
  return screenHeight < kSmallScreenHeight ? 0 : (screenHeight - kOuterHeight) / 2;
}

}  // namespace lumadex::config::layout
