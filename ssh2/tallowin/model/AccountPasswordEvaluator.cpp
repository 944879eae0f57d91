/*
 * Gives the one-way password evaluator its code page and the settings key for account hashes, and
 * carries the failure word along on every copy.
 */
#include "ssh2/tallowin/model/AccountPasswordEvaluator.h"

#include "ssh2/tallowin/support/SettingsKeys.h"

AccountPasswordEvaluator::AccountPasswordEvaluator() : IrreversiblePasswordEvaluator(65001) {}

AccountPasswordEvaluator::AccountPasswordEvaluator(const AccountPasswordEvaluator& other)
    : IrreversiblePasswordEvaluator(other)
{
    m_allocFailure = other.m_allocFailure;
}

AccountPasswordEvaluator::~AccountPasswordEvaluator() = default;

AccountPasswordEvaluator& AccountPasswordEvaluator::operator=(const AccountPasswordEvaluator& other)
{
    // Taken first, so it has already changed if the base assignment throws on differing code
    // pages.
    m_allocFailure = other.m_allocFailure;
    IrreversiblePasswordEvaluator::operator=(other);
    return *this;
}

const BYTE* AccountPasswordEvaluator::Key() const
{
    return SettingsKey(SettingsKeyRole::AccountHash);
}
