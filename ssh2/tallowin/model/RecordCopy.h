// The copy convention of the records that carry AllocFailure (rule parts, rules, rule containers,
// proxy profiles). The target first takes the source's failure word when its own is 0; then the
// members are copied in member order, each only while the target's word is still 0. A member that
// records failures of its own (the af_ of a DuDarString, datavect or list; the word of a part with
// AllocFailure) passes its failure into the record's word after it is copied, which stops the rest:
// every later member keeps its old value.
//
//     RecordCopy(*this, other).Value(m_port, other.m_port).Buffer(m_name, other.m_name).Part(m_ip, other.m_ip);
#pragma once

#include "foundation/AllocFailure.h"

class RecordCopy {
public:
    RecordCopy(AllocFailure& target, const AllocFailure& source) : m_target(target)
    {
        if (m_target.m_allocFailure == 0)
            m_target.m_allocFailure = source.m_allocFailure;
    }

    // A plain value.
    template <class T>
    RecordCopy& Value(T& to, const T& from)
    {
        if (!Failed())
            to = from;
        return *this;
    }

    // A member with its own af_: a text, a byte vector or a list, copied by its own assignment.
    template <class T>
    RecordCopy& Buffer(T& to, const T& from)
    {
        if (!Failed()) {
            to = from;
            m_target.m_allocFailure = to.af_;
        }
        return *this;
    }

    // A nested part with AllocFailure, copied by its own assignment.
    template <class T>
    RecordCopy& Part(T& to, const T& from)
    {
        if (!Failed()) {
            to = from;
            m_target.m_allocFailure = to.m_allocFailure;
        }
        return *this;
    }

    bool Failed() const { return m_target.m_allocFailure != 0; }

private:
    AllocFailure& m_target;
};
