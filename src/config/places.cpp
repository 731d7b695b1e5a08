// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/places.h"

#include <fstream>
#include <set>
#include <sstream>

namespace lumadex::config {

namespace {

// Mount table fields escape blanks, tabs, newlines and backslashes as
// three octal digits.
std::string Unescape(const std::string& s) {
  // Each escape is a backslash and three octal digits, the first 0 to 3 so the value fits in a
  // byte. Example: "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      // Skips the three digits; the loop's own increment then steps past the last one.
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool KernelFileSystem(const std::string& type) {
  // Built once, on the first call, and shared by every later call.
  static const std::set<std::string> kernel = {
      "proc",   "sysfs",      "devtmpfs", "devpts",     "tmpfs",   "cgroup",   "cgroup2",   "securityfs",
      "pstore", "debugfs",    "tracefs",  "configfs",   "fusectl", "mqueue",   "hugetlbfs", "bpf",
      "autofs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",    "overlay",  "squashfs",  "ramfs",
      "fuse.gvfsd-fuse", "fuse.portal", "nfsd", "selinuxfs", "rootfs"};
  return kernel.count(type) > 0;
}

bool Hidden(const std::string& mountPoint) {
  // rfind with position 0 only matches at the start, so this is a prefix test.
  for (const char* prefix : {"/proc", "/sys", "/dev", "/run/user/", "/snap/", "/var/lib/", "/boot"})
    if (mountPoint.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

std::vector<ChooserPlace> PlacesFromMountInfo(const std::string& mountInfo, const std::string& home) {
  // The root always comes first. The home folder comes second unless it is empty or is the root
  // itself, which would repeat the first entry.
  std::vector<ChooserPlace> out{{"/", "/"}};
  if (!home.empty() && home != "/") out.push_back({home, home});
  std::istringstream lines(mountInfo);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string id, parent, devno, root, mountPoint;
    // The first five fields are mount ID, parent ID, device number, root and mount point. A line
    // with fewer fields is skipped.
    if (!(f >> id >> parent >> devno >> root >> mountPoint)) continue;
    // Optional fields run up to a lone "-"; the file system type follows.
    std::string word, type;
    // Consumes the mount options and the optional fields. A line with no "-" runs out here and is
    // skipped at the next read.
    while (f >> word && word != "-") {
    }
    if (!(f >> type)) continue;
    mountPoint = Unescape(mountPoint);
    // The root is left out here because it is already the first entry.
    if (KernelFileSystem(type) || Hidden(mountPoint) || mountPoint == "/") continue;
    bool known = false;
    // A mount point already listed is kept only once, at its first place. This covers a second
    // mount on the same folder and a home folder that is itself a mount point.
    for (const ChooserPlace& p : out) known |= p.path == mountPoint;
    if (!known) out.push_back({mountPoint, mountPoint});
  }
  return out;
}

std::vector<ChooserPlace> CurrentPlaces(const std::string& home) {
  // When the table cannot be read the text stays empty, so only the root and the home folder come
  // back.
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  return PlacesFromMountInfo(text.str(), home);
}

size_t PlaceOf(const std::vector<ChooserPlace>& places, const std::string& folder) {
  size_t best = 0, bestLength = 0;
  for (size_t i = 0; i < places.size(); ++i) {
    const std::string& p = places[i].path;
    // A place holds the folder when the folder equals its path, or starts with it and goes on at a
    // "/". Example: "/media/usb" holds "/media/usb/pics" but not "/media/usb2", because folder[10]
    // is '2'.
    const bool inside = folder == p || (folder.rfind(p, 0) == 0 && (p.back() == '/' || folder[p.size()] == '/'));
    // The longest holding path wins, and a tie keeps the earlier place. Example: "/" and
    // "/media/usb" both hold "/media/usb/pics", and the longer one is chosen.
    if (inside && p.size() > bestLength) {
      best = i;
      bestLength = p.size();
    }
  }
  return best;
}

}  // namespace lumadex::config
