// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Taking paths apart, testing whether a file exists, telling an image's type
// from its extension, and the queue label's text. Paths use "/" and are
// rooted when they begin with "/".
#pragma once

#include <string>

namespace lumadex::queue {

struct PathParts {
  std::string extension;  // "." + extension as written, or empty
  std::string baseName;   // file name without folder and extension
  std::string folder;     // ends in "/" when the path had any folder
  std::string fileName;   // baseName + "." + extension (a name without one ends in ".")
  std::string fullPath;   // folder + fileName
};

// Fills `parts` from a path. A relative path that still holds a "/" leaves
// `parts` unchanged. The extension is what follows the last dot of the
// name, of any length, when that dot is neither its first nor its last
// character.
void SplitPath(const std::string& path, PathParts& parts);

// -1 when a regular file of that (trimmed) name exists, 53 when not, the
// file error number of the lookup's failure otherwise. A wildcard pattern
// never counts as existing.
int FileExists(const std::string& path);

// Image type code of an extension with its dot (0 = not an image); the
// extension is upper-cased in place.
int ImageTypeOf(std::string& extension);

// "Queue: " + name + " (" + count text + " Files)", where the count text is
// "n of count" while n is neither 0 nor count.
std::string QueueLabelText(const std::string& name, int n, int count);

}  // namespace lumadex::queue
