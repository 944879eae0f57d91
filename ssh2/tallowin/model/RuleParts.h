// The coding of a record made of parts: the parts are encoded (or decoded) one after the other,
// and the first that fails ends the record with one trail text naming the record, such as
// "called from IpConnectRule::Decode()", after the part's own texts. The result is the sum of the
// parts' byte counts, or 0. A step may name its own trail instead.
//
//     return RuleParts(context, "called from IpConnectRule::Encode()").Code(m_ipRule).Code(m_instr).Result();
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"

#include <type_traits>

template <class Context>
class RuleParts {
public:
    // trail: the text added when a step fails, unless the step names its own.
    explicit RuleParts(Context& context, const char* trail = nullptr) : m_context(context), m_trail(trail) {}

    // A part with Encode (with an encode context) or Decode (with a decode context).
    template <class Part>
    RuleParts& Code(Part& part, const char* trail = nullptr)
    {
        return Run(
            [&part](Context& c) {
                if constexpr (std::is_base_of_v<EncodeContext, Context>)
                    return part.Encode(c);
                else
                    return part.Decode(c);
            },
            trail);
    }

    // A step that returns its byte count, 0 after its own texts.
    template <class Step>
    RuleParts& Run(Step step, const char* trail = nullptr)
    {
        if (m_failed)
            return *this;
        const DWORD count = step(m_context);
        if (count == 0) {
            m_failed = true;
            m_context.m_errorInfo.AddError(trail != nullptr ? trail : m_trail);
        }
        m_count += count;
        return *this;
    }

    DWORD Result() const { return m_failed ? 0 : m_count; }

private:
    Context& m_context;
    const char* m_trail;
    DWORD m_count = 0;
    bool m_failed = false;
};
