// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// An image buffer: holds at most one picture, as the program's windows keep
// their working, scratch, wallpaper and palette buffers. Besides the
// picture it remembers the size of the file it came from, which differs
// from the picture's when a photo was decoded at a reduced scale.
#pragma once

#include <optional>

#include "imaging/image.h"

namespace lumadex::imaging {

class Picbuf {
 public:
  // 1 when the buffer holds a picture, 0 when it is empty.
  int contents() const { return picture_ ? 1 : 0; }
  int xresolution() const { return picture_ ? picture_->width : 0; }
  int yresolution() const { return picture_ ? picture_->height : 0; }
  int colorDepth() const { return picture_ ? picture_->colorDepth : 0; }

  const Image& picture() const { return *picture_; }
  Image& picture() { return *picture_; }

  // Takes a picture; the file's size defaults to the picture's.
  void set(Image picture) {
    fileWidth_ = picture.width;
    fileHeight_ = picture.height;
    picture_ = std::move(picture);
  }
  void set(Image picture, int fileWidth, int fileHeight) {
    picture_ = std::move(picture);
    fileWidth_ = fileWidth;
    fileHeight_ = fileHeight;
  }
  // Empties the buffer.
  void clear() {
    picture_.reset();
    fileWidth_ = fileHeight_ = 0;
  }
  // A blank picture of a size and depth, filled with one colour.
  void init(int depth, int width, int height, Rgb fill) {
    Image img;
    img.width = width;
    img.height = height;
    img.colorDepth = depth;
    img.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * Image::kBytesPerPixel);
    for (size_t i = 0; i < img.pixels.size(); i += Image::kBytesPerPixel) PutPixel(&img.pixels[i], fill);
    set(std::move(img));
  }

  // Size of the file the picture was decoded from.
  int fileWidth() const { return fileWidth_; }
  int fileHeight() const { return fileHeight_; }

 private:
  std::optional<Image> picture_;
  int fileWidth_ = 0;
  int fileHeight_ = 0;
};

}  // namespace lumadex::imaging
