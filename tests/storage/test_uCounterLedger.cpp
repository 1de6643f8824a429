// The record of the highest counter seen of each plan: what it reads back,
// what it refuses to take from a file, and the program's own copy of it in
// the state folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "uCounterLedger.h"

namespace fs = std::filesystem;

namespace {

// The identity of a plan is the three fields together: a 32-byte signer, an id and a year. Jan
// differs from Anna in the id alone, so the two share everything else a lookup could confuse.
const TPlanIdentity Anna{std::string(32, '\x11'), "0042", 2027};
const TPlanIdentity Jan{std::string(32, '\x11'), "0043", 2027};
// The same employee and year under another key, and with bytes a line must not break on.
const TPlanIdentity AnnaOtherKey{std::string(32, '\0'), "0042", 2027};
// The explicit length 6 keeps the closing zero byte, at which a plain literal would end. The space
// and the newline are also the separators of the record's own fields and lines, so the id can only
// survive in its hex form.
const TPlanIdentity OddId{std::string(32, '\xff'), std::string("a b\n\x9c\0", 6), -1};

const std::string Head = "wakanto-counters-1\n";
// The fields are signer in hex, year, counter, id in hex. 32 bytes of 0x11 give 64 times '1', the
// counter is 5, and "0042" becomes 30 30 34 32. The line counts only with its closing newline.
const std::string AnnaLine = std::string(64, '1') + " 2027 5 30303432\n";

}  // namespace

TEST(CounterLedger, KeepsTheHighestCounterOfEachPlanAndReadsBackWhatItWrites)
{
    TCounterLedger ledger;
    EXPECT_TRUE(ledger.Raise(Anna, 5));
    EXPECT_FALSE(ledger.Raise(Anna, 4));  // a lower counter never lowers it
    // A first counter is taken even when it is below zero, so a plan not yet in the ledger is not
    // treated as one with counter 0.
    EXPECT_TRUE(ledger.Raise(Jan, -3));
    EXPECT_TRUE(ledger.Raise(AnnaOtherKey, 9));
    EXPECT_TRUE(ledger.Raise(OddId, 2147483647));
    // Refused for the identity, not the counter: this signer has 9 bytes instead of 32, and the id
    // on the next line has 256 bytes.
    EXPECT_FALSE(ledger.Raise({"short key", "0042", 2027}, 1));
    EXPECT_FALSE(ledger.Raise({std::string(32, '\0'), std::string(256, 'x'), 2027}, 1));
    EXPECT_EQ(ledger.Highest(Anna), 5);
    EXPECT_EQ(ledger.Highest(AnnaOtherKey), 9);
    // Another year is another plan, and an unknown plan gives nullopt rather than a number that
    // could pass for a counter.
    EXPECT_EQ(ledger.Highest({Anna.Signer, "0042", 2028}), std::nullopt);

    TCounterLedger read;
    ASSERT_TRUE(read.Parse(ledger.Text())) << ledger.Text();
    // Among these are a negative counter, the largest 32-bit one and the id with a newline and a
    // zero byte, so sign, range and hex form are each tried by the round trip.
    for (const TPlanIdentity& plan : {Anna, Jan, AnnaOtherKey, OddId})
        EXPECT_EQ(read.Highest(plan), ledger.Highest(plan));
    EXPECT_EQ(read.Text(), ledger.Text());
    // Unlike Raise, Set stores the number it is given, here 2 over 5.
    ledger.Set(Anna, 2);  // an older plan its user chose to keep
    EXPECT_EQ(ledger.Highest(Anna), 2);
}

TEST(CounterLedger, ATextItDidNotWriteIsDamagedAndOnlyItsWholeLinesCount)
{
    // In most rows the bad line stands before Anna's, so parsing has to go on past it. Under
    // another first line nothing is taken, even though Anna's line is whole.
    const struct {
        const char* what;
        std::string text;
        bool annaKept;
    } cases[] = {
        {"another first line", "wakanto-counters-2\n" + AnnaLine, false},
        {"nothing", "", false},
        {"the last line cut short", Head + AnnaLine + AnnaLine.substr(0, 40), true},
        {"a key one byte short", Head + AnnaLine + std::string(62, '1') + " 2027 9 30303433\n", true},
        {"a counter past 32 bits", Head + std::string(64, '1') + " 2027 2147483648 30303433\n" + AnnaLine, true},
        {"a plus sign", Head + std::string(64, '1') + " 2027 +7 30303433\n" + AnnaLine, true},
        {"an odd number of hex digits", Head + std::string(64, '1') + " 2027 7 3030343\n" + AnnaLine, true},
        {"capital hex digits", Head + std::string(64, 'A') + " 2027 7 30\n" + AnnaLine, true},
        {"a fifth field", Head + std::string(64, '1') + " 2027 7 30 31\n" + AnnaLine, true},
        {"a blank line", Head + "\n" + AnnaLine, true},
        {"a carriage return", Head + std::string(64, '1') + " 2027 7 30\r\n" + AnnaLine, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TCounterLedger ledger;
        EXPECT_FALSE(ledger.Parse(c.text));
        // Parse returns false and still fills the ledger, so a caller has to tell "damaged" from
        // "empty" by more than the return value.
        EXPECT_EQ(ledger.Highest(Anna), c.annaKept ? std::optional(5) : std::nullopt);
        // The id 30303433 in several bad lines is "0043", with Jan's signer and year. Were
        // 2147483648 wrapped or +7 accepted, the number would turn up here.
        EXPECT_EQ(ledger.Highest(Jan), std::nullopt);
    }
}

TEST(CounterLedger, AFileIsTakenOnlyWhenItIsTheUsersOwnPlainFile)
{
    TempDir dir;
    TCounterLedger written;
    written.Raise(Anna, 5);
    const std::string path = dir.File("ledger");
    ASSERT_TRUE(written.WriteFile(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits too, so the mode has to be exactly read
    // and write for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    TCounterLedger ledger;
    int error = 0;
    EXPECT_EQ(ledger.ReadFile(path, error), TLedgerRead::Read);
    EXPECT_EQ(ledger.Highest(Anna), 5);
    EXPECT_EQ(ledger.ReadFile(dir.File("none"), error), TLedgerRead::Missing);

    // Each call plants one thing under a name of its own and reads it into an empty ledger, so a
    // counter found afterwards could only have come from the refused file.
    const auto planted = [&](const char* what, const std::function<void(const std::string&)>& plant,
                             TLedgerRead expected) {
        SCOPED_TRACE(what);
        const std::string other = dir.File(std::string("planted-") + what);
        plant(other);
        TCounterLedger read;
        int why = 0;
        EXPECT_EQ(read.ReadFile(other, why), expected);
        EXPECT_EQ(read.Highest(Anna), std::nullopt) << "something of a refused file was taken";
    };
    // The link leads to the good record read above, so it is refused for being a link and not for
    // its target.
    planted("link", [&](const std::string& at) { fs::create_symlink(path, at); }, TLedgerRead::Unsafe);
    planted("folder", [&](const std::string& at) { fs::create_directory(at); }, TLedgerRead::Unsafe);
    planted("writable by others",
            [&](const std::string& at) {
                // The copy has the right owner and whole content. Only the write bit for others in
                // 0606 is left to refuse it, as the group's bit in 0660 is below.
                fs::copy_file(path, at);
                ::chmod(at.c_str(), 0606);
            },
            TLedgerRead::Unsafe);
    planted("writable by the group",
            [&](const std::string& at) {
                fs::copy_file(path, at);
                ::chmod(at.c_str(), 0660);
            },
            TLedgerRead::Unsafe);
    planted("another user's",
            [&](const std::string& at) {
                fs::copy_file(path, at);
                // Only a privileged user may give a file away. For others chown fails, the copy is
                // removed and the expected answer becomes Missing. The group -1 leaves the group
                // unchanged.
                if (::chown(at.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) != 0) fs::remove(at);
            },
            ::geteuid() == 0 ? TLedgerRead::Unsafe : TLedgerRead::Missing);
    planted("too large",
            [&](const std::string& at) {
                WriteBytes(at, Head + AnnaLine);
                ::chmod(at.c_str(), 0600);
                // Growing the file fills it with zero bytes up to one past the limit. Anna's whole
                // line still stands at the front, and a merely damaged text would have yielded it,
                // so finding nothing shows that the size stops the file before its lines are
                // taken.
                ASSERT_EQ(::truncate(at.c_str(), TCounterLedger::MaxSize + 1), 0);
            },
            TLedgerRead::Damaged);
}

// Points XDG_STATE_HOME at a fresh temporary folder before each test, so that OwnCounters, which
// takes no path from its caller, works there and not in the real state folder of whoever runs the
// tests.
class OwnCountersTest : public ::testing::Test {
protected:
    TempDir State;
    void SetUp() override { ::setenv("XDG_STATE_HOME", State.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_STATE_HOME"); }
    std::string Record() const { return State.File("wakanto/counters"); }
};

TEST_F(OwnCountersTest, AreMadeInTheStateFolderRaisedAndWrittenAnewWhenDamaged)
{
    TCounterLedger ledger;
    std::string path;
    // The path is filled in even when there is no record yet, so a caller can name the place.
    EXPECT_EQ(OwnCounters::Read(ledger, path), TLedgerRead::Missing);
    EXPECT_EQ(path, Record());

    ASSERT_TRUE(OwnCounters::Update([](TCounterLedger& l) { return l.Raise(Anna, 5); }));
    // Raise returns false here, as 3 is below 5, yet Update succeeds: having nothing to change is
    // not a failure.
    ASSERT_TRUE(OwnCounters::Update([](TCounterLedger& l) { return l.Raise(Anna, 3); }));
    EXPECT_EQ(OwnCounters::Read(ledger, path), TLedgerRead::Read);
    EXPECT_EQ(ledger.Highest(Anna), 5);
    struct stat st {};
    ASSERT_EQ(::stat(Record().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A line damaged: what is whole still counts, and the next change writes
    // the record anew, even one that changes nothing.
    WriteBytes(Record(), ReadBytes(Record()) + "damaged\n");
    EXPECT_EQ(OwnCounters::Read(ledger, path), TLedgerRead::Damaged);
    EXPECT_EQ(ledger.Highest(Anna), 5);
    ASSERT_TRUE(OwnCounters::Update([](TCounterLedger& l) { return l.Raise(Anna, 1); }));
    EXPECT_EQ(OwnCounters::Read(ledger, path), TLedgerRead::Read);
    EXPECT_EQ(ledger.Highest(Anna), 5);

    // A link in its place is replaced, never written through.
    const std::string elsewhere = State.File("elsewhere");
    WriteBytes(elsewhere, "not a record\n");
    fs::remove(Record());
    fs::create_symlink(elsewhere, Record());
    EXPECT_EQ(OwnCounters::Read(ledger, path), TLedgerRead::Unsafe);
    // An unsafe record does not block the update. The new one is put in place of the link, and the
    // next lines check that the link's target kept its bytes.
    ASSERT_TRUE(OwnCounters::Update([](TCounterLedger& l) { return l.Raise(Jan, 1); }));
    EXPECT_EQ(ReadBytes(elsewhere), "not a record\n");
    EXPECT_FALSE(fs::is_symlink(Record()));
    EXPECT_EQ(OwnCounters::Read(ledger, path), TLedgerRead::Read);
    EXPECT_EQ(ledger.Highest(Jan), 1);
}

TEST_F(OwnCountersTest, AStateFolderThatIsALinkIsNeitherReadNorWritten)
{
    const std::string elsewhere = State.File("elsewhere");
    fs::create_directory(elsewhere);
    // Here the link stands for the folder, not for the record in it. Replacing the record would
    // then write into the link's target, so Update has to fail instead.
    fs::create_directory_symlink(elsewhere, State.File("wakanto"));
    TCounterLedger ledger;
    std::string path;
    // The target is an empty folder, so following the link would have given Missing.
    EXPECT_EQ(OwnCounters::Read(ledger, path), TLedgerRead::Unsafe);
    EXPECT_FALSE(OwnCounters::Update([](TCounterLedger& l) { return l.Raise(Anna, 1); }));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}
