// The warnings and errors of a command-line parse, by parameter group; a group keeps its
// messages in the order they came.
#pragma once

#include "clientcfg/ClientParameters.h"
#include "dravo/console/Console.h"

#include <map>

class ParameterMessages : public Console, public ParameterMessageSink {
public:
    void AddWarning(int32_t group, const std::u16string& text) override { m_warnings.emplace(group, Wide(text)); }
    void AddError(int32_t group, const std::u16string& text) override { m_errors.emplace(group, Wide(text)); }
    bool HasErrors() const { return !m_errors.empty(); }
    // Every warning at level 1, group by group; true when there was one.
    bool PrintWarnings();
    // The first error of the lowest group at level 2; true when there was one.
    bool PrintFirstError();

    const std::multimap<int32_t, widestring>& Warnings() const { return m_warnings; }
    const std::multimap<int32_t, widestring>& Errors() const { return m_errors; }

private:
    static widestring Wide(const std::u16string& text)
    {
        widestring wide;
        wide.assign(text);
        return wide;
    }

    std::multimap<int32_t, widestring> m_warnings;
    std::multimap<int32_t, widestring> m_errors;
};
