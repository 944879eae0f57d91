// The server's value f in the agreement, under both checks: the range every exchange asks, and
// the subgroup of order (p-1)/2 that a GSS-API exchange over the built-in group asks too.
#include "ssh2/sshlib/DhAgreement.h"

#include "ssh2/sshlib/DhGroups.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Transport.h"

#include <cryptopp/nbtheory.h>
#include <cryptopp/osrng.h>

#include <gtest/gtest.h>

namespace {

using CryptoPP::Integer;
using SSH::ServerValueCheck;

TEST(DhAgreement, ServerValuesAreTakenOrRefusedByTheCheckAsked)
{
    CryptoPP::AutoSeededRandomPool rng;
    // The prime is a safe one, p = 2q + 1, so the squares modulo p, apart from 0, form the
    // subgroup of order q = (p-1)/2.
    const Integer& p = SSH::DhGroup1.prime;
    const Integer y(rng, 160); // the server's exponent
    const struct {
        const char* what;
        Integer f;
        bool inRange;
        bool inSubgroup;
    } rows[] = {
        {"an honest value, the generator to a power", a_exp_b_mod_c(SSH::DhGroup1.generator, y, p), true, true},
        {"the square of p - 2", a_exp_b_mod_c(p - 2, 2, p), true, true},
        {"p - 2, no square modulo p", p - 2, true, false},
        {"0", Integer::Zero(), false, false},
        {"1", Integer::One(), false, false},
        {"p - 1", p - 1, false, false},
        {"p", p, false, false},
    };
    // The row p - 2 is the one that tells the two checks apart, which needs it to be a non-square.
    // Its square is (-2)^2 = 4 modulo p, so the row above it passes both checks.
    ASSERT_EQ(CryptoPP::Jacobi(p - 2, p), -1);
    for (const auto& row : rows) {
        for (const ServerValueCheck check : {ServerValueCheck::Range, ServerValueCheck::Subgroup}) {
            const bool subgroup = check == ServerValueCheck::Subgroup;
            SCOPED_TRACE(std::string(row.what) + (subgroup ? ", subgroup asked" : ", range asked"));
            // A new transport and agreement for each run keep a secret or key pair of one row out
            // of the next.
            SSH::Transport transport(rng, nullptr, 26214400, 10000, -1);
            SSH::DhAgreement agreement;
            agreement.SetGroup(p, SSH::DhGroup1.generator);
            const Integer e = agreement.GenerateKeyPair(rng);
            if (subgroup ? row.inSubgroup : row.inRange) {
                agreement.Agree(row.f, transport, check);
                // The secret can be compared for the honest row alone, since y is the exponent
                // behind that f: the client computes f^x and the test e^y, both g^(xy).
                if (row.f == a_exp_b_mod_c(SSH::DhGroup1.generator, y, p)) {
                    EXPECT_EQ(transport.m_sharedSecret, a_exp_b_mod_c(e, y, p));
                }
                continue;
            }
            try {
                // A refusal has to come as an exception out of Agree; a plain return reaches the
                // failure below.
                agreement.Agree(row.f, transport, check);
                ADD_FAILURE() << "taken";
            } catch (const SSH::CauseToDisconnect& refusal) {
                EXPECT_EQ(refusal.ReasonCode(), SSH::DisconnectKeyExchangeFailed);
                EXPECT_EQ(refusal.Description(), "invalid DH value");
            }
        }
    }
}

} // namespace
