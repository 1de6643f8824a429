// Writes the sealed format's known-answer data:
//   build/tests/seal/make_sealed_vectors
// seals plan-2027.plain of the known-answer folder with the plan's own
// password and writes the files into tests/data/sealed-vectors. The tests check the files byte for
// byte, so a change of the format shows as a change of these files.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "FirstKindKeys.h"
#include "KnownAnswers.h"
#include "SealedVectors.h"

namespace {

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out.flush());
}

}  // namespace

int main()
{
    const std::string folder = KnownAnswers::File("");
    const std::string password = KnownAnswers::PlanFields().Pwd;
    const std::string document = Read(folder + "/plan-2027.plain");
    if (document.empty()) {
        std::cerr << "cannot read " << folder << "/plan-2027.plain\n";
        return 1;
    }
    const std::string out = WAKANTO_SEALED_VECTORS;
    const TKeyPair recipient = SealedVectors::Recipient();
    const bool ok = Write(out + "/plan-2027.sealed", SealedVectors::Seal(document, password, true)) &&
                    Write(out + "/plan-2027.password-only.sealed",
                          SealedVectors::Seal(document, password, false)) &&
                    Write(out + "/plan-2027.vouched.sealed",
                          SealedVectors::SealVouched(document, password, KnownAnswers::PlanFields().IdEmployee,
                                                     KnownAnswers::PlanFields().IdYear)) &&
                    Write(out + "/signer.key", SignerPrivateKeyText(SealedVectors::Signer(), {})) &&
                    Write(out + "/signer.pub", SignerPublicKeyText(SealedVectors::Signer().Public)) &&
                    Write(out + "/recipient.key", PrivateKeyText(recipient.Private, {})) &&
                    Write(out + "/recipient.pub", PublicKeyText(recipient.Public));
    if (!ok) std::cerr << "cannot write into " << out << "\n";
    return ok ? 0 : 1;
}
