// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// "lumadex-tool demo DIR": a dozen pictures of our own making, one or more
// of every type the saver reads, and a queue of them with tiled pictures,
// fixed origins and sizes; for trying the program before adding one's own.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lumadex::tool {

int RunDemoCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// "lumadex-tool gamma-picture FILE": the gamma dialog's calibration picture.
int RunGammaPictureCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lumadex::tool
