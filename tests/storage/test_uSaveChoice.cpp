// The choice of how a plan is saved, from what a save found at its name, for
// every kind of finding; no file system involved.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "uSaveChoice.h"

namespace {

using Way = TSaveWay;
using Status = TFileStatus;

struct TChoiceCase {
    const char* Name;
    std::function<void(TSaveFacts&)> Found;  // what differs from a plan found as loaded, keepable by a rename
    Way Expected;
    Status ExpectedStatus;  // when refused
    int ExpectedError;
    bool LetGoOfLoaded;
};

const auto Overwrite = [](TSaveFacts& f) { f.Mode = TSaveMode::Overwrite; };

const TChoiceCase Cases[] = {
    {"AsLoadedAndKeepable", [](TSaveFacts&) {}, Way::ReplaceByRename, Status::Ok, 0, false},
    {"HandleClosed", [](TSaveFacts& f) { f.Open = false; }, Way::Refuse, Status::Gone, ENOENT, false},
    {"OpenedForReadingOnly", [](TSaveFacts& f) { f.Writable = false; }, Way::Refuse, Status::CannotReplace, EBADF,
     false},

    // What the name holds now.
    {"NothingThere", [](TSaveFacts& f) { f.AtName = TAtName::Nothing; }, Way::Refuse, Status::Gone, ENOENT, false},
    {"NothingThereOverwritten",
     [](TSaveFacts& f) {
         Overwrite(f);
         f.AtName = TAtName::Nothing;
     },
     Way::ReplaceByRename, Status::Ok, 0, true},
    {"LinkThere", [](TSaveFacts& f) { f.AtName = TAtName::Link; }, Way::Refuse, Status::Link, 0, false},
    {"LinkThereOverwritten",
     [](TSaveFacts& f) {
         Overwrite(f);
         f.AtName = TAtName::Link;
     },
     Way::ReplaceByRename, Status::Ok, 0, true},
    {"FolderThere", [](TSaveFacts& f) { f.AtName = TAtName::NotRegular; }, Way::Refuse, Status::Replaced, EISDIR,
     false},
    {"FolderThereOverwritten",
     [](TSaveFacts& f) {
         Overwrite(f);
         f.AtName = TAtName::NotRegular;
     },
     Way::Refuse, Status::CannotReplace, EISDIR, false},
    {"NameUnreadableEvenOverwritten",
     [](TSaveFacts& f) {
         Overwrite(f);
         f.AtName = TAtName::Unreadable;
         f.Error = EACCES;
     },
     Way::Refuse, Status::CannotReplace, EACCES, false},

    // Another writer, in the order a save finds out.
    {"AnotherFile", [](TSaveFacts& f) { f.SameFile = false; }, Way::Refuse, Status::Replaced, 0, false},
    // A new mode, owner or times with the same bytes: nobody else wrote it.
    {"StampAloneChanged", [](TSaveFacts& f) { f.SameStamp = false; }, Way::ReplaceByRename, Status::Ok, 0, false},
    {"BytesAndStampChanged",
     [](TSaveFacts& f) {
         f.SameStamp = false;
         f.SameBytes = false;
     },
     Way::Refuse, Status::Changed, 0, false},
    {"BytesChangedUnderTheSameStamp", [](TSaveFacts& f) { f.SameBytes = false; }, Way::Refuse, Status::Changed, 0,
     false},
    {"BytesUnreadable", [](TSaveFacts& f) { f.ReadError = EIO; }, Way::Refuse, Status::CannotReplace, EIO, false},
    {"AnotherFileWithAnotherLinkStillAConflict",
     [](TSaveFacts& f) {
         f.SameFile = false;
         f.OneName = false;
         f.WritableNow = false;
     },
     Way::Refuse, Status::Replaced, 0, false},
    {"AnotherFileOverwritten",
     [](TSaveFacts& f) {
         Overwrite(f);
         f.SameFile = false;
         f.SameStamp = false;
     },
     Way::ReplaceByRename, Status::Ok, 0, false},
    // A hard link to another plan put at the name is never written into.
    {"AnotherFileWithASecondNameOverwritten",
     [](TSaveFacts& f) {
         Overwrite(f);
         f.SameFile = false;
         f.OneName = false;
         f.MayOwn = false;
     },
     Way::ReplaceByRename, Status::Ok, 0, false},
    {"AnotherFileOverwrittenButNoNewFileCanBeMade",
     [](TSaveFacts& f) {
         Overwrite(f);
         f.SameFile = false;
         f.RenameRefused = TFileResult{Status::CannotReplace, EPERM, {}};
     },
     Way::Refuse, Status::CannotReplace, EPERM, false},
    // sshfs numbers files by their path: a changed file there may be another one.
    {"ChangedOnSshfsOverwritten",
     [](TSaveFacts& f) {
         Overwrite(f);
         f.ShowsAttributes = false;
         f.SameStamp = false;
     },
     Way::ReplaceByRename, Status::Ok, 0, false},

    // What a new file could not be given.
    {"SecondHardLink", [](TSaveFacts& f) { f.OneName = false; }, Way::CopyThenWriteInPlace, Status::Ok, 0, false},
    {"OnSshfs", [](TSaveFacts& f) { f.ShowsAttributes = false; }, Way::CopyThenWriteInPlace, Status::Ok, 0, false},
    {"AColleaguesPlan", [](TSaveFacts& f) { f.MayOwn = false; }, Way::CopyThenWriteInPlace, Status::Ok, 0, false},
    {"SecondHardLinkButReadOnlyNow",
     [](TSaveFacts& f) {
         f.OneName = false;
         f.WritableNow = false;
     },
     Way::Refuse, Status::CannotReplace, EACCES, false},

    // A rename refused before anything was touched, and the choice made again.
    {"RenameRefusedWritesInPlace",
     [](TSaveFacts& f) { f.RenameRefused = TFileResult{Status::CannotReplace, EACCES, {}}; },
     Way::CopyThenWriteInPlace, Status::Ok, 0, false},
    {"RenameRefusedAndReadOnlyNow",
     [](TSaveFacts& f) {
         f.RenameRefused = TFileResult{Status::CannotReplace, EPERM, {}};
         f.WritableNow = false;
     },
     Way::Refuse, Status::CannotReplace, EACCES, false},
    {"RenameRefusedWithNothingToWriteInto",
     [](TSaveFacts& f) {
         Overwrite(f);
         f.AtName = TAtName::Nothing;
         f.RenameRefused = TFileResult{Status::CannotReplace, EPERM, {}};
     },
     Way::Refuse, Status::CannotReplace, EPERM, false},
};

class SaveChoice : public testing::TestWithParam<TChoiceCase> {};

void PrintTo(const TChoiceCase& c, std::ostream* out)
{
    *out << c.Name;
}

}  // namespace

TEST_P(SaveChoice, PicksOneWayOrSaysWhyNot)
{
    const TChoiceCase& c = GetParam();
    TSaveFacts facts;
    c.Found(facts);
    const TSaveChoice choice = ChooseSaveWay(facts);
    EXPECT_EQ(choice.Way, c.Expected);
    EXPECT_EQ(choice.Reason.Status, c.ExpectedStatus);
    EXPECT_EQ(choice.Reason.Error, c.ExpectedError);
    EXPECT_EQ(choice.LetGoOfLoaded, c.LetGoOfLoaded);
}

INSTANTIATE_TEST_SUITE_P(Found, SaveChoice, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TChoiceCase>& info) { return std::string(info.param.Name); });
