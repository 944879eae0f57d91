#include "ssh2/tallowin/model/SharePasswordEvaluator.h"

#include "ssh2/tallowin/support/SecureZero.h"
#include "ssh2/tallowin/support/SettingsKeys.h"

namespace {

// Zeroes take the stored form and the decrypted password out of memory as surely as random bytes, without
// a call to the random source for every block given up.
void WipeWithZeros(void* block, DWORD bytes) { SecureZero(block, bytes); }

} // namespace

SharePasswordEvaluator::SharePasswordEvaluator() : ReversiblePasswordEvaluator(65001) { WipeWhenFreed(); }

SharePasswordEvaluator::SharePasswordEvaluator(const SharePasswordEvaluator& other)
    : ReversiblePasswordEvaluator(other)
{
    m_allocFailure = other.m_allocFailure;
    WipeWhenFreed();
}

SharePasswordEvaluator::~SharePasswordEvaluator() = default;

SharePasswordEvaluator& SharePasswordEvaluator::operator=(const SharePasswordEvaluator& other)
{
    m_allocFailure = other.m_allocFailure;
    ReversiblePasswordEvaluator::operator=(other);
    return *this;
}

void SharePasswordEvaluator::WipeWhenFreed()
{
    encrypted.set_free_callback(WipeWithZeros);
    plain.set_free_callback(WipeWithZeros);
}

const BYTE* SharePasswordEvaluator::CipherKey() const
{
    return SettingsKey(SettingsKeyRole::ShareCipher);
}

const BYTE* SharePasswordEvaluator::MacKey() const
{
    return SettingsKey(SettingsKeyRole::ShareMac);
}
