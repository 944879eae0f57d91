/*
 * Ties the reversible password base to proxy passwords: the overrides look up separate cipher and
 * MAC keys by role.
 */
#include "ssh2/tallowin/model/ProxyPasswordEvaluator.h"

#include "ssh2/tallowin/support/SettingsKeys.h"

ProxyPasswordEvaluator::ProxyPasswordEvaluator() : ReversiblePasswordEvaluator(65001) {}

ProxyPasswordEvaluator::ProxyPasswordEvaluator(const ProxyPasswordEvaluator& other)
    : ReversiblePasswordEvaluator(other)
{
    // Carries the source's failure word over, so a copy of a failed password also reports failure.
    m_allocFailure = other.m_allocFailure;
}

ProxyPasswordEvaluator::~ProxyPasswordEvaluator() = default;

const BYTE* ProxyPasswordEvaluator::CipherKey() const
{
    return SettingsKey(SettingsKeyRole::ProxyCipher);
}

const BYTE* ProxyPasswordEvaluator::MacKey() const
{
    return SettingsKey(SettingsKeyRole::ProxyMac);
}
