// Writes the sealed format's known-answer data:
//   build/tests/seal/make_sealed_vectors
// seals plan-2027.plain of the known-answer folder with the plan's own
// password and writes sealed/ there. The tests check the files byte for
// byte, so a change of the format shows as a change of these files.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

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
    const TKeyPair recipient = SealedVectors::Recipient();
    const bool ok = Write(folder + "/sealed/plan-2027.sealed", SealedVectors::Seal(document, password, true)) &&
                    Write(folder + "/sealed/plan-2027.password-only.sealed",
                          SealedVectors::Seal(document, password, false)) &&
                    Write(folder + "/sealed/recipient.key", PrivateKeyText(recipient.Private, {})) &&
                    Write(folder + "/sealed/recipient.pub", PublicKeyText(recipient.Public));
    if (!ok) std::cerr << "cannot write into " << folder << "/sealed\n";
    return ok ? 0 : 1;
}
