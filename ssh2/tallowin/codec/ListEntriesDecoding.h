// Filling a sorted list from the settings file: each record is decoded into a fresh pending
// element and inserted; one the list refuses (equal in sort order to an entry, or clashing with
// one) is dropped, and the next record starts from a fresh element again.
#pragma once

#include "DuDarLib/DuDarSortedList.h"
#include "ssh2/tallowin/codec/CodecExceptions.h"

#include <windows.h>

// Admits every record as it was read.
struct AdmitEvery {
    template <class T>
    bool operator()(T&) const { return true; }
};

// Empties list and its pending entry, then reads count records with decode(T&), which raises on
// malformed data. admit(T&) sees each record before it is inserted: it may repair it, and false
// drops it. CfgEncDec::CEncodeDecodeException when an element cannot be made.
template <class List, class Decode, class Admit = AdmitEvery>
void DecodeListEntries(List& list, DWORD count, Decode&& decode, Admit&& admit = {})
{
    list.DeleteAll();
    list.DiscardNew();
    for (DWORD i = 0; i < count; ++i) {
        auto* element = list.CreateNew();
        if (element == nullptr)
            throw CfgEncDec::CEncodeDecodeException(u"out of memory while decoding a list entry");
        decode(*element);
        if (!admit(*element) || list.CommitNew() != InsertDone)
            list.DiscardNew();
    }
}
