// RuleList<T>: a sorted list of rule records that stores and validates its entries. Stored form:
// the entry count (word32), then every record in list order by T::Encode. Ids are not stored:
// decoding numbers the records 1, 2, 3 in stored order, and a record equal in order to an earlier
// one is dropped with a warning, its id staying used.
//
// What T provides beyond SortedListEvaluator's needs: DWORD Encode(EncodeContext&) const,
// DWORD Decode(DecodeContext&) and bool IsValid(ErrorInfo&) const.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/lists/SortedListEvaluator.h"

#include <windows.h>

inline constexpr const char* RuleListEncodeTrail = "called from RuleList::Encode()";
inline constexpr const char* RuleListDecodeTrail = "called from RuleList::Decode()";
inline constexpr const char* RuleListDroppedWarning =
    "RuleList::Decode() - dropping decoded record - is equal in order to a previously decoded record";
inline constexpr const char* RuleListInsertFailure =
    "RuleList::Decode() - an unrecognized error occured while inserting the decoded record";

template <class T>
class RuleList : public SortedListEvaluator<T> {
public:
    ~RuleList() override = default;

    RuleList& operator=(const RuleList& other) = default;

    // The bytes written, or 0 after the failing record's texts and the list's trail.
    DWORD Encode(EncodeContext& context) const
    {
        DWORD written = EncodeWord32(context, this->EntryCount());
        for (DWORD i = 0; written != 0 && i < this->EntryCount(); ++i) {
            const DWORD record = this->ElementAt(i)->Encode(context);
            written = record != 0 ? written + record : 0;
        }
        if (written == 0)
            context.m_errorInfo.AddError(RuleListEncodeTrail);
        return written;
    }

    // Replaces the entries by the stored records, each made as CloneEntry makes a new element.
    // The bytes read, dropped records included; 0 after a failure, the records decoded before it
    // staying in the list. A record that cannot be made sets af_ to the record size.
    DWORD Decode(DecodeContext& context)
    {
        DWORD count = 0;
        DWORD read = DecodeWord32(context, count);
        if (read == 0) {
            context.m_errorInfo.AddError(RuleListDecodeTrail);
            return 0;
        }
        this->DeleteAll();
        this->DiscardNew();
        for (DWORD i = 0; i < count; ++i) {
            const DWORD record = DecodeRecord(context);
            if (record == 0)
                return 0;
            read += record;
        }
        return read;
    }

    // True when every entry is valid, in list order; the first invalid one has added its text.
    bool IsValid(ErrorInfo& errors) const
    {
        for (DWORD i = 0; i < this->EntryCount(); ++i) {
            if (!this->ElementAt(i)->IsValid(errors))
                return false;
        }
        return true;
    }

private:
    DWORD DecodeRecord(DecodeContext& context)
    {
        T* record = this->CloneEntry(nullptr);
        if (record == nullptr) {
            if (this->af_ == 0)
                this->af_ = static_cast<DWORD>(sizeof(T));
            return 0;
        }
        DeleteGuard<T> guard(&record);
        const DWORD read = record->Decode(context);
        if (read == 0) {
            context.m_errorInfo.AddError(RuleListDecodeTrail);
            return 0;
        }
        switch (this->AddEntry(record)) {
        case InsertDone:
            guard.Release();
            return read;
        case InsertEqualKey:
            context.m_errorInfo.AddWarning(RuleListDroppedWarning);
            return read;
        default:  // the container could not grow, or had failed before; af_ holds the size
            context.m_errorInfo.AddError(RuleListInsertFailure);
            return 0;
        }
    }
};
