// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The places the file chooser offers in its drive list: the root folder,
// the home folder and every mounted volume of a real device (disks,
// removable media, network shares), read from the mount table.
#pragma once

#include <string>
#include <vector>

namespace lumadex::config {

struct ChooserPlace {
  std::string label;  // what the list shows
  std::string path;   // the folder it opens
  friend bool operator==(const ChooserPlace&, const ChooserPlace&) = default;
};

// The places from the text of a mount table in the format of
// /proc/self/mountinfo: "/" first, then the home folder, then each device
// mount point once, in table order. Kernel file systems (proc, sysfs,
// cgroups, tmpfs, overlays, read-only package images) are left out.
std::vector<ChooserPlace> PlacesFromMountInfo(const std::string& mountInfo, const std::string& home);

// The places of this machine now.
std::vector<ChooserPlace> CurrentPlaces(const std::string& home);

// The place whose path holds `folder` most closely; 0 (the root) when none does.
size_t PlaceOf(const std::vector<ChooserPlace>& places, const std::string& folder);

}  // namespace lumadex::config
