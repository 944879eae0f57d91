// FixedKindRecord: the frame that Group and Account share, records whose kind, virtual or Windows,
// is fixed when they are made. A record starts with the defaults of its kind. Its copy constructor
// makes a fresh evaluator of the source's kind and then assigns the source. Its assignment copies the
// kind first, refusing a source of the other kind before anything changes (VirtualFlag), then
// Record::CopyMembers copies the other data members in member order, and m_allocFailure takes the
// first failure among Record::CopyFailures(), the words of the members that record copy failures of
// their own (each keeps its own as well).
#pragma once

#include "foundation/AllocFailure.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/model/RecordDefaults.h"
#include "ssh2/tallowin/model/VirtualFlag.h"

template <class Record>
class FixedKindRecord : public MemberMapEvaluator, public virtual AllocFailure {
public:
    bool IsVirtual() const { return m_virtual; }

    VirtualFlag m_virtual;

protected:
    explicit FixedKindRecord(bool isVirtual) : m_virtual(isVirtual) {}
    FixedKindRecord(const FixedKindRecord& other) : MemberMapEvaluator(other), m_virtual(other.m_virtual) {}

    // For Record's constructor, once its members are made.
    void TakeDefaults() { TakeDefaultsOfFlag(AsRecord(), m_virtual, false); }

    // Record's copy assignment.
    void Assign(const Record& other)
    {
        m_virtual = other.m_virtual;
        AsRecord().CopyMembers(other);
        m_allocFailure = 0;
        for (const DWORD failure : AsRecord().CopyFailures()) {
            if (failure != 0) {
                m_allocFailure = failure;
                break;
            }
        }
    }

private:
    Record& AsRecord() { return static_cast<Record&>(*this); }
};
