// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/guard/guard_options.h"

#include <charconv>
#include <string_view>

namespace lumadex::platform::guard {
namespace {

// An optional '#', then exactly six hex digits in either case: "#00ff80" gives 0x00FF80, while
// "0x1234" fails because parsing stops at 'x' and the end check does not match.
bool parseColour(std::string_view s, std::uint32_t& out) {
  if (s.starts_with('#')) s.remove_prefix(1);
  if (s.size() != 6) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

ParsedOptions ParseGuardOptions(const std::vector<std::string>& args) {
  ParsedOptions p;
  std::size_t i = 0;
  // Every argument before the first "--" must be a --background option; a later one overrides an
  // earlier one.
  for (; i < args.size() && args[i] != "--"; ++i) {
    std::string_view a = args[i];
    constexpr std::string_view kBackground = "--background=";
    if (a.starts_with(kBackground)) {
      if (!parseColour(a.substr(kBackground.size()), p.options.background)) {
        p.error = "the background colour must be six hex digits (RRGGBB): " + args[i];
        return p;
      }
    } else {
      p.error = "unknown argument: " + args[i];
      return p;
    }
  }
  // The drawer's command line is everything after "--"; with no "--", or nothing after it, the
  // error is set.
  if (i < args.size()) p.options.drawer.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  if (p.options.drawer.empty()) p.error = "no drawing program given after --";
  return p;
}

}  // namespace lumadex::platform::guard
