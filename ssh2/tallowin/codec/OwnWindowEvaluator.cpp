/*
 * Copies the base state together with the window templates, and reports that these members have
 * their own window.
 */
#include "ssh2/tallowin/codec/OwnWindowEvaluator.h"

OwnWindowEvaluator& OwnWindowEvaluator::operator=(const OwnWindowEvaluator& other)
{
    if (this == &other)
        return *this;
    Evaluator::operator=(other);
    m_windowTemplates = other.m_windowTemplates;
    return *this;
}

bool OwnWindowEvaluator::HasOwnWindow() const { return true; }
