#include "ssh2/sshlib/TripleDesCbc.h"

#include "ssh2/sshlib/DesTables.h"

#include "codec/BigEndian.h"

#include <cryptopp/misc.h>
#include <cryptopp/simple.h>

#include <cstring>
#include <iterator>

namespace SSH {

namespace {

using Schedule = TripleDesCbc::Schedule;

constexpr size_t kDesBlock = 8;
constexpr int kRounds = 48;
static_assert(std::size(Schedule{}.constants) == kRounds);
// Blocks decrypted side by side.
constexpr size_t kDecryptLanes = 4;

// The initial permutation as five exchanges, each of the bits of one half under a mask with the bits
// of the other half `shift` places above them; every exchange is its own inverse.
struct Exchange {
    bool rightLow; // the masked bits are the right half's
    int shift;
    uint32_t mask;
};
constexpr Exchange kInitialExchanges[] = {
    {true, 4, 0x0f0f0f0f}, {true, 16, 0x0000ffff}, {false, 2, 0x33333333},
    {false, 8, 0x00ff00ff}, {true, 1, 0x55555555},
};

constexpr void Apply(const Exchange& exchange, uint32_t& left, uint32_t& right)
{
    uint32_t& high = exchange.rightLow ? left : right;
    uint32_t& low = exchange.rightLow ? right : left;
    const uint32_t t = ((high >> exchange.shift) ^ low) & exchange.mask;
    low ^= t;
    high ^= t << exchange.shift;
}

// The initial permutation of the block whose bits 1-32 are left and 33-64 right, in place.
constexpr void InitialPermutation(uint32_t& left, uint32_t& right)
{
    for (const Exchange& exchange : kInitialExchanges)
        Apply(exchange, left, right);
}

// Its inverse: the same exchanges in reverse order.
constexpr void FinalPermutation(uint32_t& left, uint32_t& right)
{
    for (size_t i = std::size(kInitialExchanges); i-- > 0;)
        Apply(kInitialExchanges[i], left, right);
}

// The exchanges move each bit where the standard's table says: every one-bit block is checked.
constexpr bool InitialPermutationMatchesTheTable()
{
    for (int from = 1; from <= 64; ++from) {
        const uint32_t leftBit = from <= 32 ? uint32_t{1} << (32 - from) : 0;
        const uint32_t rightBit = from > 32 ? uint32_t{1} << (64 - from) : 0;
        uint32_t left = leftBit;
        uint32_t right = rightBit;
        InitialPermutation(left, right);
        for (int to = 1; to <= 64; ++to) {
            const bool set = (to <= 32 ? left >> (32 - to) : right >> (64 - to)) & 1;
            if (set != (Des::kInitialPermutation[to - 1] == from))
                return false;
        }
        FinalPermutation(left, right);
        if (left != leftBit || right != rightBit)
            return false;
    }
    return true;
}
static_assert(InitialPermutationMatchesTheTable());

// The 16 subkeys of one DES key (FIPS 46-3, the key schedule), each in the rounds' layout: the six
// bits of expansion group g in bits 0-5 of the byte that holds that group.
void DesSubkeys(const CryptoPP::byte* key, uint64_t (&subkeys)[16])
{
    const auto keyBit = [key](int bit) { return (key[(bit - 1) / 8] >> (7 - (bit - 1) % 8)) & 1; };
    uint8_t cd[56];
    for (int i = 0; i < 56; ++i)
        cd[i] = static_cast<uint8_t>(keyBit(Des::kPermutedChoice1[i]));
    for (int round = 0; round < 16; ++round) {
        for (int shift = 0; shift < Des::kKeyShifts[round]; ++shift)
            for (uint8_t* half : {cd, cd + 28}) {
                const uint8_t first = half[0];
                std::memmove(half, half + 1, 27);
                half[27] = first;
            }
        uint64_t subkey = 0;
        for (int byte = 0; byte < 8; ++byte) {
            const int group = Des::kGroupOfByte[byte];
            uint64_t bits = 0;
            for (int i = 0; i < 6; ++i)
                bits = bits << 1 | cd[Des::kPermutedChoice2[6 * (group - 1) + i] - 1];
            subkey |= bits << (8 * byte);
        }
        subkeys[round] = subkey;
    }
    CryptoPP::SecureWipeArray(cd, sizeof(cd));
}

// Stops the compiler from reassociating the xors through the value: it would make one chain of
// them, and a round's latency is the depth of its xors.
inline uint64_t Grouped(uint64_t value)
{
    asm("" : "+r"(value));
    return value;
}

// half xor constant xor f(u), u being the input half already xored with its subkey. The xors form a tree;
// the half and the constant, ready before the input, join the lookups of bytes 0 and 1, which need no
// shift.
inline uint64_t Round(uint64_t half, uint64_t constant, uint64_t u)
{
    const Des::SpTables& t = Des::kSpTables;
    const uint64_t early = Grouped(Grouped(Grouped(half ^ constant) ^ t[0][u & 0xff]) ^ t[1][(u >> 8) & 0xff]);
    const uint64_t middle = Grouped(t[2][(u >> 16) & 0xff] ^ t[3][(u >> 24) & 0xff]);
    const uint64_t high = Grouped(t[4][(u >> 32) & 0xff] ^ t[5][(u >> 40) & 0xff]);
    const uint64_t last = Grouped(t[6][(u >> 48) & 0xff] ^ t[7][u >> 56]);
    return Grouped(early ^ middle) ^ Grouped(high ^ last);
}

// One DES pass, 16 rounds, over Lanes blocks side by side; the preoutput is then (b, a).
template <size_t Lanes>
inline void Pass(uint64_t (&a)[Lanes], uint64_t (&b)[Lanes], const uint64_t* constants)
{
    for (int round = 0; round < 16; round += 2) {
        for (size_t lane = 0; lane < Lanes; ++lane)
            a[lane] = Round(a[lane], constants[round], b[lane]);
        for (size_t lane = 0; lane < Lanes; ++lane)
            b[lane] = Round(b[lane], constants[round + 1], a[lane]);
    }
}

// The half that round r of the three passes feeds to f: 0 left, 1 right. A pass alternates from
// the right half; the next pass starts from the half its predecessor fed last.
constexpr int InputOfRound(int r)
{
    return (r % 2 == 0) == (r / 16 != 1) ? 1 : 0;
}

// Each half holds the subkey of the next round that feeds it to f, xored in when the round before
// changes it: a round's lookups then start from the half itself. The constant of round r takes the
// changed half's old subkey out and puts its next one in; at the start of the second and third
// passes the half fed twice in a row changes subkey (passFix). The right half enters with the
// first subkey, and the left one leaves with the last.
void MakeSchedule(const uint64_t (&subkeys)[kRounds], Schedule& schedule)
{
    uint64_t held[2] = {0, subkeys[0]};
    for (int r = 0; r < kRounds; ++r) {
        const int input = InputOfRound(r);
        const int changed = 1 - input;
        if (r != 0 && r % 16 == 0) {
            schedule.passFix[r / 16 - 1] = held[input] ^ subkeys[r];
            held[input] = subkeys[r];
        }
        uint64_t next = 0;
        for (int n = r + 1; n < kRounds; ++n)
            if (InputOfRound(n) == changed) {
                next = subkeys[n];
                break;
            }
        schedule.constants[r] = held[changed] ^ next;
        held[changed] = next;
    }
    schedule.first = subkeys[0];
    schedule.last = held[0];
}

// The three passes on the doubled halves after the initial permutation, the right one with the
// first subkey xored in; the preoutput is then (right, left), the left one with the last subkey.
template <size_t Lanes>
inline void TripleRounds(uint64_t (&left)[Lanes], uint64_t (&right)[Lanes], const Schedule& schedule)
{
    Pass(left, right, schedule.constants);
    for (size_t lane = 0; lane < Lanes; ++lane)
        left[lane] ^= schedule.passFix[0];
    Pass(right, left, schedule.constants + 16);
    for (size_t lane = 0; lane < Lanes; ++lane)
        right[lane] ^= schedule.passFix[1];
    Pass(left, right, schedule.constants + 32);
}

// A block's halves after the initial permutation, doubled.
inline void LoadBlock(const CryptoPP::byte* block, uint64_t& left, uint64_t& right)
{
    uint32_t l = codec::LoadBigEndian32(block);
    uint32_t r = codec::LoadBigEndian32(block + 4);
    InitialPermutation(l, r);
    left = Des::Doubled(l);
    right = Des::Doubled(r);
}

// The block of the preoutput (left, right), doubled, through the final permutation.
inline void StoreBlock(uint64_t left, uint64_t right, CryptoPP::byte* block)
{
    uint32_t l = Des::Undoubled(left);
    uint32_t r = Des::Undoubled(right);
    FinalPermutation(l, r);
    codec::StoreBigEndian32(block, l);
    codec::StoreBigEndian32(block + 4, r);
}

// C(i) = E(P(i) xor C(i-1)), the chaining value and the blocks taken after the initial
// permutation. The chain into the next block's rounds is one xor: the left half of the
// preoutput, as the rounds leave it (chainLeft), and the right half, left there with the last
// subkey (heldRight), which the next block's right half, with the first one, takes out.
void EncryptBlocks(const Schedule& schedule, CryptoPP::byte* chain, CryptoPP::byte* out, const CryptoPP::byte* in,
                   size_t blocks)
{
    uint64_t chainLeft, heldRight;
    LoadBlock(chain, chainLeft, heldRight);
    heldRight ^= schedule.last;
    const uint64_t keys = schedule.first ^ schedule.last;
    for (size_t i = 0; i < blocks; ++i) {
        uint64_t left[1], right[1];
        LoadBlock(in + i * kDesBlock, left[0], right[0]);
        left[0] ^= chainLeft;
        right[0] = Grouped(right[0] ^ keys) ^ heldRight;
        TripleRounds(left, right, schedule);
        chainLeft = right[0];
        heldRight = left[0];
        StoreBlock(chainLeft, heldRight ^ schedule.last, out + i * kDesBlock);
    }
    if (blocks != 0)
        std::memcpy(chain, out + (blocks - 1) * kDesBlock, kDesBlock);
}

// P(i) = D(C(i)) xor C(i-1) for Lanes blocks; all are read before any is written, so out may be in.
template <size_t Lanes>
inline void DecryptLanes(const Schedule& schedule, CryptoPP::byte* chain, CryptoPP::byte* out,
                         const CryptoPP::byte* in)
{
    uint64_t left[Lanes], right[Lanes];
    CryptoPP::byte previous[(Lanes + 1) * kDesBlock];
    std::memcpy(previous, chain, kDesBlock);
    std::memcpy(previous + kDesBlock, in, Lanes * kDesBlock);
    for (size_t lane = 0; lane < Lanes; ++lane) {
        LoadBlock(previous + (lane + 1) * kDesBlock, left[lane], right[lane]);
        right[lane] ^= schedule.first;
    }
    TripleRounds(left, right, schedule);
    for (size_t lane = 0; lane < Lanes; ++lane) {
        CryptoPP::byte* block = out + lane * kDesBlock;
        StoreBlock(right[lane], left[lane] ^ schedule.last, block);
        for (size_t i = 0; i < kDesBlock; ++i)
            block[i] ^= previous[lane * kDesBlock + i];
    }
    std::memcpy(chain, previous + Lanes * kDesBlock, kDesBlock);
}

void DecryptBlocks(const Schedule& schedule, CryptoPP::byte* chain, CryptoPP::byte* out, const CryptoPP::byte* in,
                   size_t blocks)
{
    size_t i = 0;
    for (; i + kDecryptLanes <= blocks; i += kDecryptLanes)
        DecryptLanes<kDecryptLanes>(schedule, chain, out + i * kDesBlock, in + i * kDesBlock);
    for (; i < blocks; ++i)
        DecryptLanes<1>(schedule, chain, out + i * kDesBlock, in + i * kDesBlock);
}

} // namespace

TripleDesCbc::TripleDesCbc(const CryptoPP::byte* key, size_t keyLength, const CryptoPP::byte* iv, bool decrypt)
    : m_decrypt(decrypt)
{
    if (keyLength != 3 * kDesBlock)
        throw CryptoPP::InvalidKeyLength("DES-EDE3/CBC", keyLength);
    // Encryption: E with the first key, D with the second, E with the third; D runs a key's
    // subkeys backwards. Decryption undoes that from the third key on.
    uint64_t keys[3][16];
    for (int k = 0; k < 3; ++k)
        DesSubkeys(key + k * kDesBlock, keys[k]);
    uint64_t subkeys[kRounds];
    for (int pass = 0; pass < 3; ++pass) {
        const int k = decrypt ? 2 - pass : pass;
        const bool backwards = (pass == 1) != decrypt;
        for (int round = 0; round < 16; ++round)
            subkeys[16 * pass + round] = keys[k][backwards ? 15 - round : round];
    }
    MakeSchedule(subkeys, m_schedule);
    CryptoPP::SecureWipeArray(&keys[0][0], 48);
    CryptoPP::SecureWipeArray(subkeys, kRounds);
    std::memcpy(m_chain, iv, kBlockSize);
}

TripleDesCbc::~TripleDesCbc()
{
    CryptoPP::SecureWipeBuffer(reinterpret_cast<CryptoPP::byte*>(&m_schedule), sizeof(m_schedule));
    CryptoPP::SecureWipeArray(m_chain, sizeof(m_chain));
}

void TripleDesCbc::ProcessData(CryptoPP::byte* out, const CryptoPP::byte* in, size_t length)
{
    if (length % kBlockSize != 0)
        throw CryptoPP::InvalidArgument("DES-EDE3/CBC: data is not a whole number of blocks");
    if (m_decrypt)
        DecryptBlocks(m_schedule, m_chain, out, in, length / kBlockSize);
    else
        EncryptBlocks(m_schedule, m_chain, out, in, length / kBlockSize);
}

} // namespace SSH
