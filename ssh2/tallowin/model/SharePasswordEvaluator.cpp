/*
 * Supplies a reversible password evaluator with the two settings keys of share passwords, while
 * its copy operations carry the allocation failure word along with the stored form.
 */
#include "ssh2/tallowin/model/SharePasswordEvaluator.h"

#include "ssh2/tallowin/support/SettingsKeys.h"

SharePasswordEvaluator::SharePasswordEvaluator() : ReversiblePasswordEvaluator(65001) {}

SharePasswordEvaluator::SharePasswordEvaluator(const SharePasswordEvaluator& other)
    : ReversiblePasswordEvaluator(other)
{
    // Set after the base copy, so the source's failure word is what the new object ends up with.
    m_allocFailure = other.m_allocFailure;
}

SharePasswordEvaluator::~SharePasswordEvaluator() = default;

SharePasswordEvaluator& SharePasswordEvaluator::operator=(const SharePasswordEvaluator& other)
{
    m_allocFailure = other.m_allocFailure;
    ReversiblePasswordEvaluator::operator=(other);
    return *this;
}

const BYTE* SharePasswordEvaluator::CipherKey() const
{
    return SettingsKey(SettingsKeyRole::ShareCipher);
}

const BYTE* SharePasswordEvaluator::MacKey() const
{
    return SettingsKey(SettingsKeyRole::ShareMac);
}
