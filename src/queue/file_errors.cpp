// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "queue/file_errors.h"

#include <cerrno>

#include "common/numeric.h"

namespace lumadex::queue {

namespace {
// Scans the list in order and returns true at the first match; an empty list gives false.
bool oneOf(int n, std::initializer_list<int> list) {
  for (int v : list)
    if (n == v) return true;
  return false;
}
}  // namespace

// Each number appears in only one test, so the order of the tests does not change the result.
// `text` is spliced in as given, without quotes. Any number not named here falls through to the
// closing message, which asks the user to report it.
std::string FileErrorMessage(int number, const std::string& text) {
  if (oneOf(number, {7, 20102, 20136}))
    return "The system is too low on memory for Lumadex32 to perform properly.";
  if (oneOf(number, {52, 64})) return "The filename " + text + " is bad";
  // 53 and 76 are what FileErrorNumberFromErrno gives for a missing file or folder, and 75 is its
  // fallback. So most system errors it does not name end on this message, which points at ReLink.
  if (oneOf(number, {53, 75, 76, 20100}))
    return std::string("There is a problem with the") + " file named " + text +
           ".  It may be on a disconnected drive or" + "  the file or directory may not exist.  If the" +
           " file has been moved, use 'ReLink' in the File menu to change the path.";
  if (number == 54) return "Can't open the file " + text;
  if (number == 55) return text + " is already open and must be closed before it can be used.";
  if (number == 57) return "Internal Disk Error while accessing " + text;
  if (number == 61) return "Disk is full.";
  if (number == 62)
    return text + " has a nonstandard end of file marker," + " or and attempt was made to read beyond" +
           " the end of file marker.";
  if (number == 68) return "That device appears unavailable.";
  if (number == 70) return "Error accessing " + text + ".  Permission denied.";
  if (number == 71) return "Error with file " + text + ". The drive is apparently not ready.";
  if (number == 260)
    return "The system has run out of timers.  There are only a limited number available, and apparently "
           "other programs are using several.  Lumadex32 needs at least 3 available to operate.";
  // Every decoder read failure listed here shares one message; the user cannot tell them apart.
  if (oneOf(number, {20101, 20103, 20104, 20106, 20109, 20130, 20131, 20180, 20181, 20183, 20300}))
    return "There was a problem reading " + text +
           ".  The file may be corrupted, or the file type and extension may not agree, or it may be a type "
           "which Lumadex32 cannot read";
  if (number == 20107)
    return "A file write error occurred.  There may be inadequate disk space available, or the file may be "
           "read-only.";
  if (number == 20133)
    return "This appears to be a TIFF format that has an unsupported compression scheme.  Lumadex32 cannot "
           "read it.";
  if (number == 20169)
    return "This TIFF file was compressed with LZW.  Lumadex32 is not licensed to read/write LZW TIFF.  "
           "Another application will have to be used to convert this file to uncompressed format before "
           "Lumadex32 can read it.";
  if (number == 20174)
    return text +
           " is in a JPEG file type not supported by Lumadex32.  Lumadex32 supports only JFIF standard JPEG "
           "files.  If you have another utility that will read this file, try loading it and resaving it.";
  // A positive number is written after one blank, a negative one after its sign.
  const std::string num = number < 0 ? plainNumber(number) : " " + plainNumber(number);
  // 67, which FileErrorNumberFromErrno gives for too many open files, is named in no test and
  // lands here.
  return " An error occurred that wasn't anticipated.  Please take a moment to note exactly what you were "
         "doing when it happened; then contact the author of Lumadex32 and let him know that error number " +
         num + " happened when you did it.  See the Author Contact item in the Help menu.";
}

// The message is built first. The pointer is shown only when a function was given; an empty
// std::function is skipped.
void ReportFileError(platform::Dialogs& dialogs, int number, const std::string& text,
                     const std::function<void()>& showCursor) {
  const std::string message = FileErrorMessage(number, text);
  if (showCursor) showCursor();
  dialogs.message(message);
}

// Several system causes share one number, so the user sees one message per group. `subject`
// matters only for ENOENT: a missing folder gives 76, a missing file 53. Both reach the same
// ReLink message.
int FileErrorNumberFromErrno(int err, FileErrorSubject subject) {
  switch (err) {
    case ENOENT: return subject == FileErrorSubject::File ? 53 : 76;
    case ENOTDIR: return 76;
    // Permission, read-only, busy and retry-later failures all read as "Permission denied".
    case EACCES: case EPERM: case EROFS: case ETXTBSY: case EBUSY: case EAGAIN: return 70;
    case ENOSPC: case EDQUOT: case EFBIG: return 61;
    case EIO: return 57;
    case ENAMETOOLONG: case EINVAL: case EILSEQ: return 52;
    case EMFILE: case ENFILE: return 67;  // too many files: shown as an unexpected number
    case ENOMEM: return 7;
    case ENXIO: case ENODEV: case ENOMEDIUM: return 68;
    // Lost network or stale handles are reported as a drive that is not ready.
    case ESTALE: case ENOTCONN: case EHOSTDOWN: case ETIMEDOUT: case ENOLINK: return 71;
    case EISDIR: case ELOOP: return 75;
    // Unnamed causes get 75, which shows the missing-file message.
    default: return 75;
  }
}

}  // namespace lumadex::queue
