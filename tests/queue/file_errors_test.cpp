// SPDX-License-Identifier: GPL-3.0-or-later
// Every message of the file error table, exact to the blank.
#include <gtest/gtest.h>

#include <cerrno>

#include "queue/file_errors.h"

namespace lumadex::queue {
namespace {

// One row of the message table: the error number, the text put into the message (usually a path)
// and the exact expected message.
struct MessageRow {
  const char* name;
  int number;
  const char* text;
  const char* message;
};

// Shared texts for numbers that map to the same message. Each row using kUnreadable or kMissing
// passes the path these strings already contain.
const char* kUnreadable =
    "There was a problem reading /p/x.tif.  The file may be corrupted, or the file type and extension may not "
    "agree, or it may be a type which Lumadex32 cannot read";
const char* kMemory = "The system is too low on memory for Lumadex32 to perform properly.";
const char* kMissing =
    "There is a problem with the file named /pics/sun.bmp.  It may be on a disconnected drive or  the file or "
    "directory may not exist.  If the file has been moved, use 'ReLink' in the File menu to change the path.";

class FileErrorMessageTest : public ::testing::TestWithParam<MessageRow> {};
// The comparison is exact, so a single changed blank or word fails.
TEST_P(FileErrorMessageTest, ReadsExactly) {
  EXPECT_EQ(FileErrorMessage(GetParam().number, GetParam().text), GetParam().message);
}
// Some numbers ignore the text: 7, 20102 and 20136 all give the memory message, and 61 drops "/a".
// An empty text still leaves the blanks around it, hence "The filename  is bad". Unlisted numbers
// put the number into the message. A positive number shows one extra blank before it, as in
// "number  999", where a negative one shows its minus sign, as in "number -5".
INSTANTIATE_TEST_SUITE_P(
    Table, FileErrorMessageTest,
    ::testing::Values(
        MessageRow{"OutOfMemory7", 7, "x", kMemory}, MessageRow{"OutOfMemory20102", 20102, "", kMemory},
        MessageRow{"OutOfMemory20136", 20136, "", kMemory},
        MessageRow{"BadNameEmpty", 52, "", "The filename  is bad"},
        MessageRow{"BadName64", 64, "/a", "The filename /a is bad"},
        MessageRow{"NotFound53", 53, "/pics/sun.bmp", kMissing},
        MessageRow{"NotFound75", 75, "/pics/sun.bmp", kMissing},
        MessageRow{"NotFound76", 76, "/pics/sun.bmp", kMissing},
        MessageRow{"NotFound20100", 20100, "/pics/sun.bmp", kMissing},
        MessageRow{"BadMode", 54, "/a", "Can't open the file /a"},
        MessageRow{"AlreadyOpen", 55, "/a", "/a is already open and must be closed before it can be used."},
        MessageRow{"DeviceIo", 57, "/a", "Internal Disk Error while accessing /a"},
        MessageRow{"DiskFullIgnoresText", 61, "/a", "Disk is full."},
        MessageRow{"PastEnd", 62, "/a",
                   "/a has a nonstandard end of file marker, or and attempt was made to read beyond the end of "
                   "file marker."},
        MessageRow{"DeviceUnavailable", 68, "/a", "That device appears unavailable."},
        MessageRow{"Permission", 70, "/a", "Error accessing /a.  Permission denied."},
        MessageRow{"NotReady", 71, "/a", "Error with file /a. The drive is apparently not ready."},
        MessageRow{"Timers", 260, "",
                   "The system has run out of timers.  There are only a limited number available, and "
                   "apparently other programs are using several.  Lumadex32 needs at least 3 available to "
                   "operate."},
        MessageRow{"Unreadable20101", 20101, "/p/x.tif", kUnreadable},
        MessageRow{"Unreadable20300", 20300, "/p/x.tif", kUnreadable},
        MessageRow{"Unreadable20183", 20183, "/p/x.tif", kUnreadable},
        MessageRow{"WriteError", 20107, "/a",
                   "A file write error occurred.  There may be inadequate disk space available, or the file may "
                   "be read-only."},
        MessageRow{"TiffCompression", 20133, "",
                   "This appears to be a TIFF format that has an unsupported compression scheme.  Lumadex32 "
                   "cannot read it."},
        MessageRow{"TiffLzw", 20169, "",
                   "This TIFF file was compressed with LZW.  Lumadex32 is not licensed to read/write LZW TIFF.  "
                   "Another application will have to be used to convert this file to uncompressed format before "
                   "Lumadex32 can read it."},
        MessageRow{"NotJfif", 20174, "/a.jpg",
                   "/a.jpg is in a JPEG file type not supported by Lumadex32.  Lumadex32 supports only JFIF "
                   "standard JPEG files.  If you have another utility that will read this file, try loading it "
                   "and resaving it."},
        MessageRow{"Unexpected999", 999, "/a",
                   " An error occurred that wasn't anticipated.  Please take a moment to note exactly what you "
                   "were doing when it happened; then contact the author of Lumadex32 and let him know that "
                   "error number  999 happened when you did it.  See the Author Contact item in the Help menu."},
        MessageRow{"UnexpectedNegative", -5, "",
                   " An error occurred that wasn't anticipated.  Please take a moment to note exactly what you "
                   "were doing when it happened; then contact the author of Lumadex32 and let him know that "
                   "error number -5 happened when you did it.  See the Author Contact item in the Help menu."}),
    [](const auto& info) { return std::string(info.param.name); });

// The callback records how many boxes had been shown when it ran. "cursor0" proves it ran before
// the single OK box, whose text is the disk-full message for 61.
TEST(ReportFileError, ShowsTheCursorThenOneOkBox) {
  platform::ScriptedDialogs dialogs;
  std::vector<std::string> order;
  ReportFileError(dialogs, 61, "", [&] { order.push_back("cursor" + std::to_string(dialogs.shown.size())); });
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, "message");
  EXPECT_EQ(dialogs.shown[0].text, "Disk is full.");
  EXPECT_EQ(order, std::vector<std::string>{"cursor0"});  // before the box
}

// One errno value with what it concerns, a file or a folder, and the error number expected for it.
struct ErrnoRow {
  const char* name;
  int err;
  FileErrorSubject subject;
  int number;
};
class ErrnoMapping : public ::testing::TestWithParam<ErrnoRow> {};
TEST_P(ErrnoMapping, GivesTheNumber) {
  EXPECT_EQ(FileErrorNumberFromErrno(GetParam().err, GetParam().subject), GetParam().number);
}
// ENOENT gives 53 for a file but 76 for a folder, and ENOTDIR gives 76 even for a file. EROFS and
// EACCES both give 70, and ENOSPC and EDQUOT both give 61. These numbers select the messages in
// the table above, such as the missing-file text for 53 and 76.
INSTANTIATE_TEST_SUITE_P(Causes, ErrnoMapping,
                         ::testing::Values(ErrnoRow{"MissingFile", ENOENT, FileErrorSubject::File, 53},
                                           ErrnoRow{"MissingFolder", ENOENT, FileErrorSubject::Folder, 76},
                                           ErrnoRow{"NotAFolder", ENOTDIR, FileErrorSubject::File, 76},
                                           ErrnoRow{"ReadOnlyFs", EROFS, FileErrorSubject::File, 70},
                                           ErrnoRow{"Denied", EACCES, FileErrorSubject::File, 70},
                                           ErrnoRow{"Full", ENOSPC, FileErrorSubject::File, 61},
                                           ErrnoRow{"Quota", EDQUOT, FileErrorSubject::File, 61},
                                           ErrnoRow{"Io", EIO, FileErrorSubject::File, 57},
                                           ErrnoRow{"LongName", ENAMETOOLONG, FileErrorSubject::File, 52},
                                           ErrnoRow{"NoMemory", ENOMEM, FileErrorSubject::File, 7},
                                           ErrnoRow{"NoDevice", ENXIO, FileErrorSubject::File, 68},
                                           ErrnoRow{"Stale", ESTALE, FileErrorSubject::File, 71}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumadex::queue
