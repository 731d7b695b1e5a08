// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// One table that turns a file or image error number and a text (as a rule
// a path) into the message the user sees, and the mapping of system error
// causes onto those numbers.
#pragma once

#include <functional>
#include <string>

#include "platform/dialogs.h"

namespace lumadex::queue {

// The message for an error number; text is usually the path concerned.
std::string FileErrorMessage(int number, const std::string& text);

// Shows the message in an OK box. `showCursor` (when given) makes the mouse
// pointer visible first, since the saver hides it while it runs.
void ReportFileError(platform::Dialogs& dialogs, int number, const std::string& text,
                     const std::function<void()>& showCursor = {});

// Whether the failed operation named a file or a folder: a missing file is
// 53, a missing folder 76.
enum class FileErrorSubject { File, Folder };
int FileErrorNumberFromErrno(int err, FileErrorSubject subject = FileErrorSubject::File);

}  // namespace lumadex::queue
