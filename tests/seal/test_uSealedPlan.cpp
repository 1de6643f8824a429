// The sealed envelope: its known-answer data byte for byte, the secrets that
// open it and those that do not, every byte of a sealed plan changed or cut
// through the plan road, and a save that seals the plan again.

#include <gtest/gtest.h>

#include <filesystem>

#include "FirstKindKeys.h"
#include "KnownAnswers.h"
#include "SealedVectors.h"
#include "TempDir.h"
#include "TestPlan.h"
#include "UWorkingWithSimpleXml.h"

namespace {

// A file of the sealed format's own known-answer data.
std::string SealedFile(const std::string& name)
{
    // The folder is the one make_sealed_vectors writes into, so a run of that program replaces
    // what these tests compare with.
    return std::string(WAKANTO_SEALED_VECTORS) + "/" + name;
}

class SealedTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to seal or open
    // without the installation.
    void SetUp() override { ASSERT_TRUE(InstallSealedPlans()); }
};

// The key half stays empty, so Open is offered a password and nothing else; WithKey does the
// reverse.
TEnvelopeSecret WithPassword(std::string_view password)
{
    return {password, {}};
}

TEnvelopeSecret WithKey(const TSecretBytes& key)
{
    // The key goes in as pointer and length of its own buffer. The callers here keep the
    // TSecretBytes alive for as long as they use the secret.
    return {{}, {key.Data(), key.Size()}};
}

// A plan document that says nothing on stderr.
struct TQuietPlan : TWorkingWithSingleXML {
    TQuietPlan()
    {
        // The lambda holds this, so it writes to the Messages of this very object. The tests
        // declare each plan in place and neither copy nor move it; a copy would go on writing to
        // the first one.
        Inform = [this](const std::string&, const std::string& text) { Messages.push_back(text); };
    }
    std::vector<std::string> Messages;
};

}  // namespace

TEST_F(SealedTest, SealingTheKnownPlanGivesTheVectorsByteForByte)
{
    // The document and the password come from the known-answer folder. Where that cannot be used
    // the test is skipped with the reason, not failed.
    if (const std::string why = KnownAnswers::Unusable(); !why.empty()) GTEST_SKIP() << why;
    const std::string document = ReadBytes(KnownAnswers::File("plan-2027.plain"));
    const std::string password = KnownAnswers::PlanFields().Pwd;
    const TKeyPair recipient = SealedVectors::Recipient();
    EXPECT_EQ(ReadBytes(SealedFile("recipient.pub")), PublicKeyText(recipient.Public));
    // With an empty passphrase the text depends on the key alone, so it can be compared with a
    // stored file.
    EXPECT_EQ(ReadBytes(SealedFile("recipient.key")), PrivateKeyText(recipient.Private, {}));

    const struct {
        const char* File;
        bool WithRecipient;
    } cases[] = {{"plan-2027.sealed", true}, {"plan-2027.password-only.sealed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string expected = ReadBytes(SealedFile(c.File));
        // Compared inside EXPECT_TRUE, so a mismatch does not print two binary strings.
        EXPECT_TRUE(SealedVectors::Seal(document, password, c.WithRecipient) == expected);

        // And each opens as the format says, with what it was sealed for.
        TSealedEnvelope envelope;
        std::string opened;
        EXPECT_EQ(envelope.Open(expected, WithPassword(password), opened), TEnvelopeStatus::Ok);
        EXPECT_EQ(opened, document);
        // Emptied between the two secrets: otherwise the document left by the password would
        // satisfy the check after the key, even if the key had given nothing.
        opened.clear();
        // A plan sealed without a recipient has no slot for the key, so the key counts as a wrong
        // secret and not as damage.
        EXPECT_EQ(envelope.Open(expected, WithKey(recipient.Private), opened),
                  c.WithRecipient ? TEnvelopeStatus::Ok : TEnvelopeStatus::WrongSecret);
        if (c.WithRecipient) {
            EXPECT_EQ(opened, document);
        }
    }
}

TEST_F(SealedTest, OnlyThePlansPasswordOrItsRecipientKeyOpensIt)
{
    const std::string document = TTestPlan{}.Document();
    const TKeyPair recipient = SealedVectors::Recipient();
    TKeyPair stranger;
    ASSERT_TRUE(MakeKeyPair(stranger));
    auto sealer = TSealedEnvelope::ForPassword("sekret", recipient.Public, LeastSealCost);
    ASSERT_TRUE(sealer);
    std::string bytes;
    ASSERT_TRUE(sealer->Close(document, bytes));
    EXPECT_TRUE(IsSealedPlan(bytes));
    EXPECT_EQ(bytes.find("sekret"), std::string::npos);
    EXPECT_EQ(bytes.find("Kowalska"), std::string::npos);

    // The near misses show that a password is taken exactly as typed: 'Sekret' differs in case
    // alone, and 'sekret ' has one space more. An empty secret has its own answer, NeedsSecret,
    // which lets a caller tell "ask for one" from "ask again".
    const struct {
        const char* Name;
        TEnvelopeSecret Secret;
        TEnvelopeStatus Status;
    } cases[] = {
        {"the password", WithPassword("sekret"), TEnvelopeStatus::Ok},
        {"the recipient key, which never saw the password", WithKey(recipient.Private), TEnvelopeStatus::Ok},
        {"nothing", {}, TEnvelopeStatus::NeedsSecret},
        {"another password", WithPassword("Sekret"), TEnvelopeStatus::WrongSecret},
        {"the password and more", WithPassword("sekret "), TEnvelopeStatus::WrongSecret},
        {"another key", WithKey(stranger.Private), TEnvelopeStatus::WrongSecret},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSealedEnvelope envelope;
        std::string opened;
        EXPECT_EQ(envelope.Open(bytes, c.Secret, opened), c.Status);
        // A refused Open must leave no part of the text behind. The string is new in each round,
        // so nothing from an earlier case can hide that.
        EXPECT_EQ(opened, c.Status == TEnvelopeStatus::Ok ? document : "");
    }
}

TEST_F(SealedTest, EveryChangedOrCutByteIsRefusedAndNothingIsWritten)
{
    TempDir dir;
    const TKeyPair recipient = SealedVectors::Recipient();
    auto sealer = TSealedEnvelope::ForPassword("sekret", recipient.Public, LeastSealCost);
    std::string sealed;
    // The sealer is tested first, so a failed ForPassword ends the test before the pointer is
    // used.
    ASSERT_TRUE(sealer && sealer->Close(TTestPlan{}.Document(), sealed));
    const std::string path = dir.File("plan.kwgu");

    // Through the plan road as the program goes: load, then the password (or
    // the key); a refusal anywhere leaves the file as it is and writes nothing.
    const auto refused = [&](const std::string& bytes, const TEnvelopeSecret& secret) {
        if (!WriteBytes(path, bytes)) return ::testing::AssertionFailure() << "cannot write the plan";
        TQuietPlan plan;
        bool opened = plan.LoadPlan(path);
        // A changed byte may be noticed at the load or only at the opening; both count as a
        // refusal. OpenSealedPlan is called just for a plan that has loaded.
        if (opened) opened = plan.OpenSealedPlan(secret) == TEnvelopeStatus::Ok;
        // Closed before the checks on disk, so the bytes and the number of entries are read after
        // the plan has let go of its file.
        plan.File.Close();
        if (opened) return ::testing::AssertionFailure() << "opened";
        if (ReadBytes(path) != bytes) return ::testing::AssertionFailure() << "the file was changed";
        // The one entry is the plan itself; a temporary or backup file left beside it would make
        // two.
        if (dir.EntryCount() != 1) return ::testing::AssertionFailure() << "something was written beside it";
        return ::testing::AssertionSuccess();
    };
    const TEnvelopeSecret secrets[] = {WithPassword("sekret"), WithKey(recipient.Private)};
    for (const TEnvelopeSecret& secret : secrets) {
        // Tries the helper on unchanged bytes first. If it refused these as well, every check in
        // the loop below would pass and prove nothing.
        ASSERT_FALSE(refused(sealed, secret)) << "the sealed plan itself must open";
        for (std::size_t i = 0; i < sealed.size(); ++i) {
            std::string changed = sealed;
            // XOR with 0x01 changes a byte whatever its value: 0x40 becomes 0x41, and 0x41 becomes
            // 0x40.
            changed[i] = static_cast<char>(changed[i] ^ 0x01);
            EXPECT_TRUE(refused(changed, secret)) << "byte " << i << " changed";
            // The cuts run from an empty file at i = 0 to a file that lacks just its last byte.
            EXPECT_TRUE(refused(sealed.substr(0, i), secret)) << "cut to " << i << " bytes";
        }
    }
}

TEST_F(SealedTest, ASaveSealsThePlanAgainWithTheSameSlots)
{
    TempDir dir;
    const TKeyPair recipient = SealedVectors::Recipient();
    auto sealer = TSealedEnvelope::ForPassword("sekret", recipient.Public, LeastSealCost);
    std::string sealed;
    ASSERT_TRUE(sealer && sealer->Close(TTestPlan{}.Document(), sealed));
    const std::string path = dir.File("plan.kwgu");
    ASSERT_TRUE(WriteBytes(path, sealed));

    const struct {
        const char* Name;
        TEnvelopeSecret Secret;
    } openers[] = {{"opened with the password", WithPassword("sekret")},
                   {"opened with the key", WithKey(recipient.Private)}};
    // The second opener works on the file that the first one saved, so this moves on at the end of
    // each round to stay the size before the next save.
    std::string before = sealed;
    for (const auto& opener : openers) {
        SCOPED_TRACE(opener.Name);
        {
            // The plan lives in a block of its own, so it is destroyed, and its hold on the file
            // with it, before the saved bytes are read back.
            TQuietPlan plan;
            ASSERT_TRUE(plan.LoadPlan(path));
            ASSERT_EQ(plan.OpenSealedPlan(opener.Secret), TEnvelopeStatus::Ok);
            plan.EmployeeData.SelectedDays.push_back("20270705");
            ASSERT_TRUE(plan.SavePlan());
        }
        const std::string after = ReadBytes(path);
        ASSERT_TRUE(IsSealedPlan(after));
        // The tag, the eight digits and the closing tag make 5 + 8 + 6 = 19 characters. The file
        // grows by exactly that much, so the saved plan has a header of the same length and its
        // body is not padded. The second round adds the same day once more and grows by 19 again.
        EXPECT_EQ(after.size(), before.size() + 19);  // <DAY>20270705</DAY>
        EXPECT_EQ(after.find("20270705"), std::string::npos);
        // Both slots still open it, and see the change.
        for (const auto& again : openers) {
            // Each save is opened with both secrets, whichever one opened the plan that was saved.
            // A save that kept only the slot in use would lock the other holder out.
            TQuietPlan plan;
            ASSERT_TRUE(plan.LoadPlan(path));
            ASSERT_EQ(plan.OpenSealedPlan(again.Secret), TEnvelopeStatus::Ok) << again.Name;
            EXPECT_EQ(plan.EmployeeData.SelectedDays.back(), "20270705");
        }
        before = after;
    }
}

TEST_F(SealedTest, AClassicPlanIsNeverTakenForASealedOne)
{
    if (const std::string why = KnownAnswers::Unusable(); !why.empty()) GTEST_SKIP() << why;
    const std::string classic = ReadBytes(KnownAnswers::File("plan-2027.kwgu"));
    EXPECT_FALSE(IsSealedPlan(classic));
    EXPECT_FALSE(IsSealedPlan(TTestPlan{}.FileBytes()));
    // Classic bytes get an envelope object too, so it is IsSealed that tells the two kinds apart,
    // not a null pointer.
    EXPECT_FALSE(MakeEnvelopeFor(classic)->IsSealed());
}

TEST_F(SealedTest, TheHeaderIsReadByItsStructureAlone)
{
    auto sealer = TSealedEnvelope::ForPassword("sekret", std::nullopt, LeastSealCost);
    std::string sealed;
    ASSERT_TRUE(sealer && sealer->Close("<RIZURAREDUDAZU></RIZURAREDUDAZU>", sealed));
    TSealedHeader header;
    ASSERT_TRUE(ReadSealedHeader(sealed, header));
    // The length for a header with no extra fields. The offsets written by the helpers below
    // depend on it, so a change of the layout has to be followed there.
    EXPECT_EQ(header.Length, 133u);
    EXPECT_FALSE(header.HasRecipient);
    EXPECT_EQ(header.Fields, "");

    // A field of a later version is read past; what does not add up is not.
    const auto withFields = [&](const std::string& fields) {
        std::string bytes = sealed;
        // Fields start at offset 109 and the header's last 24 bytes stay behind them. Bytes 10 and
        // 11 hold the header length, low byte first, and must grow along: five bytes of fields
        // give 138, stored as 8A 00.
        bytes.insert(109, fields);
        const std::size_t length = 133 + fields.size();
        bytes[10] = static_cast<char>(length & 0xFF);
        bytes[11] = static_cast<char>(length >> 8);
        return bytes;
    };
    const auto setCost = [&](std::uint32_t ops, std::uint32_t kib) {
        std::string bytes = sealed;
        // Both costs take four bytes, low byte first, the passes at 13 and the memory in KiB at
        // 17. 256 * 1024 is 0x40000 and is stored as 00 00 04 00.
        for (int i = 0; i < 4; ++i) {
            bytes[13 + i] = static_cast<char>((ops >> (8 * i)) & 0xFF);
            bytes[17 + i] = static_cast<char>((kib >> (8 * i)) & 0xFF);
        }
        return bytes;
    };
    // A field is one byte, a two-byte length with the low byte first, then its content: 07 02 00 x
    // y carries two bytes. With 03 in place of 02 a third byte is missing, so the header does not
    // add up. The string lengths are given outright because the literals contain zero bytes. In
    // the last case 15 bytes follow the header, too few for the tag.
    const struct {
        const char* Name;
        std::string Bytes;
        bool Read;
    } cases[] = {
        {"one field", withFields(std::string("\x07\x02\x00xy", 5)), true},
        {"two fields, one empty", withFields(std::string("\x07\x00\x00\x08\x01\x00z", 7)), true},
        {"a field longer than the header", withFields(std::string("\x07\x03\x00xy", 5)), false},
        {"half a field", withFields(std::string("\x07\x01", 2)), false},
        {"version 2", [&] { std::string b = sealed; b[8] = 2; return b; }(), false},
        {"an unknown flag", [&] { std::string b = sealed; b[9] = 2; return b; }(), false},
        {"Argon2i", [&] { std::string b = sealed; b[12] = 1; return b; }(), false},
        {"a memory cost over 256 MiB", setCost(1, 256 * 1024 + 1), false},
        {"256 MiB", setCost(1, 256 * 1024), true},
        {"no passes", setCost(0, 8), false},
        {"a body shorter than its tag", sealed.substr(0, 133 + 15), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadSealedHeader(c.Bytes, header), c.Read) << c.Name;
    // A field is authenticated with the rest of the header.
    TSealedEnvelope envelope;
    std::string opened;
    // This same header passed the structural read above, so a true from ReadSealedHeader does not
    // mean the bytes are genuine. Only Open finds the added field, and it answers Damaged although
    // the password is right.
    EXPECT_EQ(envelope.Open(cases[0].Bytes, WithPassword("sekret"), opened), TEnvelopeStatus::Damaged);
}

TEST_F(SealedTest, AVouchedPlanGivesItsVectorsAndIsSignedAgainAtEverySave)
{
    if (const std::string why = KnownAnswers::Unusable(); !why.empty()) GTEST_SKIP() << why;
    const std::string document = ReadBytes(KnownAnswers::File("plan-2027.plain"));
    const TTestPlan fields = KnownAnswers::PlanFields();
    const TSignerKeyPair signer = SealedVectors::Signer();
    EXPECT_EQ(ReadBytes(SealedFile("signer.pub")), SignerPublicKeyText(signer.Public));
    EXPECT_EQ(ReadBytes(SealedFile("signer.key")), SignerPrivateKeyText(signer, {}));
    const std::string expected = ReadBytes(SealedFile("plan-2027.vouched.sealed"));
    EXPECT_TRUE(SealedVectors::SealVouched(document, fields.Pwd, fields.IdEmployee, fields.IdYear) == expected);

    // The key file gives the recipient's key and the signer's pair.
    TSecretBytes box;
    TSignerKeyPair read;
    ASSERT_EQ(ReadPrivateKeyText(ReadBytes(SealedFile("signer.key")), {}, box, &read), TKeyRead::Ok);
    EXPECT_EQ(read.Public, signer.Public);
    TSignerKeyPair stranger;
    ASSERT_TRUE(MakeSignerKeyPair(stranger));

    TSealedEnvelope byPassword;
    std::string opened;
    ASSERT_EQ(byPassword.Open(expected, WithPassword(fields.Pwd), opened), TEnvelopeStatus::Ok);
    EXPECT_EQ(opened, document);
    // Fatal if there is no statement, because the next lines dereference it.
    ASSERT_TRUE(byPassword.Statement());
    EXPECT_EQ(byPassword.Statement()->IdEmployee, fields.IdEmployee);
    EXPECT_EQ(byPassword.Statement()->Year, fields.IdYear);
    EXPECT_TRUE(StatementSignedBy(*byPassword.Statement(), signer.Public));
    EXPECT_FALSE(StatementSignedBy(*byPassword.Statement(), stranger.Public));

    // Saved with the password: signed anew, and it opens with both secrets.
    std::string saved;
    // The envelope that opened the plan also closes it. It has kept what the password unlocked, so
    // Close takes no secret.
    ASSERT_TRUE(byPassword.Close(document + " ", saved));
    // The signature is the last 64 bytes. The document has grown by one space, so a signature
    // equal to the old one would mean it was copied and not made again.
    EXPECT_NE(saved.substr(saved.size() - 64), expected.substr(expected.size() - 64));
    for (const TEnvelopeSecret& secret : {WithPassword(fields.Pwd), WithKey(box)}) {
        TSealedEnvelope again;
        EXPECT_EQ(again.Open(saved, secret, opened), TEnvelopeStatus::Ok);
        EXPECT_EQ(opened, document + " ");
    }
    // Opened with the key alone there is no employee's key to sign with:
    // such a plan is never written.
    TSealedEnvelope byKey;
    ASSERT_EQ(byKey.Open(expected, WithKey(box), opened), TEnvelopeStatus::Ok);
    EXPECT_FALSE(byKey.Close(document, saved));
}

TEST_F(SealedTest, AVouchedPlanRefusesABodyItsEmployeesKeyDidNotSign)
{
    const TSignerKeyPair hr = SealedVectors::Signer();
    TPublicKey recipient{};
    // The signer's public text is read as a recipient key, so one office key pair both vouches for
    // the plan and opens it. The box read below is the matching private half.
    ASSERT_TRUE(ReadPublicKeyText(SignerPublicKeyText(hr.Public), recipient));
    TSecretBytes box;
    ASSERT_EQ(ReadPrivateKeyText(SignerPrivateKeyText(hr, {}), {}, box), TKeyRead::Ok);
    // The statement holds a pointer to the secret, so hr has to outlive it.
    const TStatementRequest statement{"0042", 2027, &hr.Secret};
    auto sealer = TSealedEnvelope::ForPassword("sekret", recipient, LeastSealCost, {}, &statement);
    std::string sealed;
    ASSERT_TRUE(sealer && sealer->Close(TTestPlan{}.Document(), sealed));

    // HR's key holds the file key, so it could seal a new body; the
    // employee's signature is what it cannot make.
    TSignerKeyPair other;
    ASSERT_TRUE(MakeSignerKeyPair(other));
    std::string resigned = sealed;
    // Signs everything before the last 64 bytes with another valid key and writes the result over
    // the old signature. The signature is sound in itself; only its maker is wrong. The null
    // pointer stands for the signature's length, which is not asked for.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(resigned.data() + resigned.size() - 64), nullptr,
                         reinterpret_cast<const unsigned char*>(resigned.data()), resigned.size() - 64,
                         other.Secret.Data());
    // The last case drops the signature and also writes 1 at offset 8, so the plan claims to be of
    // the version that carries none. Changing the version must not be a way round the signature.
    const struct {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        {"signed by another key", resigned},
        {"without its signature", sealed.substr(0, sealed.size() - 64)},
        {"as version 1", [&] { std::string b = sealed; b[8] = 1; return b.substr(0, b.size() - 64); }()},
    };
    for (const auto& c : cases)
        for (const TEnvelopeSecret& secret : {WithPassword("sekret"), WithKey(box)}) {
            SCOPED_TRACE(c.Name);
            TSealedEnvelope envelope;
            std::string opened;
            // Any refusal will do, since the status depends on which check fails first; what
            // matters is that no text comes out.
            EXPECT_NE(envelope.Open(c.Bytes, secret, opened), TEnvelopeStatus::Ok);
            EXPECT_EQ(opened, "");
        }
    // Every byte, the statement and the signature included.
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        std::string changed = sealed;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        TSealedEnvelope envelope;
        std::string opened;
        EXPECT_NE(envelope.Open(changed, WithKey(box), opened), TEnvelopeStatus::Ok) << "byte " << i;
    }
}
