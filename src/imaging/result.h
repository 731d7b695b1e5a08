// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// A value or an image error; what every decoder returns. No exception leaves
// a decoder.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

#include "imaging/errors.h"
#include "imaging/image.h"

namespace lumadex::imaging {

template <typename T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}  // NOLINT: implicit by design
  Result(ImageError e) : v_(e) { assert(e != ImageError::kNone); }  // NOLINT

  bool ok() const { return std::holds_alternative<T>(v_); }
  explicit operator bool() const { return ok(); }
  // kNone when the result holds a value.
  ImageError error() const { return ok() ? ImageError::kNone : std::get<ImageError>(v_); }
  int errorNumber() const { return ErrorNumber(error()); }

  const T& value() const& { return std::get<T>(v_); }
  T& value() & { return std::get<T>(v_); }
  T&& value() && { return std::get<T>(std::move(v_)); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

 private:
  std::variant<T, ImageError> v_;
};

using DecodeResult = Result<Image>;
using InfoResult = Result<ImageInfo>;

}  // namespace lumadex::imaging
