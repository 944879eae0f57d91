// DuDarSortedList<T>: the entries of a settings list, each an id and an owned record, kept at all
// times in the order of SortOrder<T>::Compare. No two entries compare equal, no two share an id,
// and for record types with a unique constraint no two clash. Like the other DuDarLib containers
// it never raises: a failed allocation sets af_ and the operation answers InsertContainerError;
// misuse fails an assertion.
#pragma once

#include "DuDarLib/datavect.h"

#include <windows.h>

#include <concepts>
#include <new>

// The order of a list's records: negative when a sorts before b, 0 for an equal key, positive
// otherwise. Record types provide CompareSortOrder or specialise this.
template <class T>
struct SortOrder {
    static int Compare(const T& a, const T& b) { return T::CompareSortOrder(a, b); }
};

// The unique constraint of a list's records: record types that have one provide
// static bool IsDistinctFrom(const T& a, const T& b), false when a and b may not stand in one list.
// For the others nothing clashes and only the sort order keeps entries apart.
template <class T>
struct UniqueConstraint {
    static constexpr bool Present = requires(const T& a, const T& b) {
        { T::IsDistinctFrom(a, b) } -> std::convertible_to<bool>;
    };
    // Used only where Present holds.
    static bool Clash(const T& a, const T& b) { return !T::IsDistinctFrom(a, b); }
};

// One entry: its id, unique within the list, and its record (deleted with the entry; null only
// while the entry is being built).
template <class T>
struct ListEntry {
    DWORD id = 0;
    T* record = nullptr;

    ListEntry() = default;
    ListEntry(DWORD entryId, T* entryRecord) : id(entryId), record(entryRecord) {}
    ListEntry(const ListEntry&) = delete;
    ListEntry& operator=(const ListEntry&) = delete;
    ~ListEntry() { delete record; }
};

// Results of the insert operations.
enum : DWORD {
    InsertDone = 0,
    InsertEqualKey = 1,        // an entry comparing equal is in the list; nothing inserted
    InsertDuplicateId = 2,     // an entry with the same id is in the list; nothing inserted
    InsertClash = 3,           // the record clashes with another entry's; nothing inserted
    InsertContainerError = 4,  // an allocation failed (af_ holds its size), af_ was set before,
                               // or no id is free
};

// Results of RepositionEntry.
enum : LONG {
    RepositionInPlace = 0,
    RepositionMoved = 1,
    RepositionClash = -1,      // the entry is out of the list and handed to the caller
    RepositionEqualKey = -2,   // the entry is out of the list and handed to the caller
    RepositionFailed = -3,     // the same, after a failed re-insert
};

inline constexpr DWORD DuDarNotFound = 0xFFFFFFFF;

template <class T>
class DuDarSortedList {
public:
    using Entry = ListEntry<T>;

    DuDarSortedList() = default;
    DuDarSortedList(const DuDarSortedList&) = delete;
    DuDarSortedList& operator=(const DuDarSortedList&) = delete;
    virtual ~DuDarSortedList() { DeleteAll(); }

    // Inserts an entry that already carries a non-zero id: a clash gives InsertClash before a
    // known id gives InsertDuplicateId; then m_nextId is raised to the id, also when the sorted
    // insert refuses. The entry becomes the list's on InsertDone only.
    DWORD InsertEntry(Entry* entry)
    {
        DUDAR_ASSERT(entry->id != 0);
        if (!IsUnique(*entry->record))
            return InsertClash;
        if (FindId(entry->id) != DuDarNotFound)
            return InsertDuplicateId;
        if (entry->id > m_nextId)
            m_nextId = entry->id;
        return SortedInsert(entry);
    }

    // Wraps record in a new entry with a fresh id (used up whatever follows) and sorts it in,
    // without the id and clash tests. On InsertDone the record is the list's; otherwise it stays
    // the caller's. InsertContainerError also when no id is free.
    DWORD AddEntry(T* record)
    {
        const DWORD id = FreeId();
        if (id == 0)
            return InsertContainerError;
        Entry* entry = new (std::nothrow) Entry(id, record);
        if (entry == nullptr)
            return InsertContainerError;
        if (id > m_nextId)
            m_nextId = id;
        const DWORD result = SortedInsert(entry);
        if (result != InsertDone) {
            entry->record = nullptr;
            delete entry;
        }
        return result;
    }

    // Restores the order after the record at index was changed in place. On RepositionClash,
    // RepositionEqualKey and RepositionFailed the entry has left the list and removed hands it to
    // the caller; otherwise removed is null.
    LONG RepositionEntry(DWORD index, Entry*& removed)
    {
        removed = nullptr;
        const T& record = *m_entries[index]->record;
        if (!IsUnique(record)) {
            removed = TakeOut(index);
            return RepositionClash;
        }
        int next = -1, previous = -1;
        bool outOfPlace = false;
        if (index + 1 < m_entries.size()) {
            next = Compare(record, *m_entries[index + 1]->record);
            outOfPlace = next >= 0;
        }
        if (!outOfPlace) {
            if (index == 0)
                return RepositionInPlace;
            previous = Compare(*m_entries[index - 1]->record, record);
            if (previous < 0)
                return RepositionInPlace;
        }
        removed = TakeOut(index);
        if (next == 0 || previous == 0)
            return RepositionEqualKey;
        switch (SortedInsert(removed)) {
        case InsertDone:
            removed = nullptr;
            return RepositionMoved;
        case InsertEqualKey:
            return RepositionEqualKey;
        default:
            return RepositionFailed;
        }
    }

    // True when no entry other than record itself holds a record that clashes with it.
    bool IsUnique(const T& record) const
    {
        if constexpr (UniqueConstraint<T>::Present) {
            for (DWORD i = 0; i < m_entries.size(); ++i) {
                const T* other = m_entries[i]->record;
                if (other != &record && UniqueConstraint<T>::Clash(*other, record))
                    return false;
            }
        }
        return true;
    }

    // The id for a new entry: the one after m_nextId; once the ids have run up to 0xFFFFFFFF, the
    // lowest that no entry holds. Ids the owner has reserved are skipped; 0 when none is free.
    DWORD FreeId() const
    {
        for (DWORD id = m_nextId + 1; id != 0; ++id) {
            if (!IsIdTaken(id))
                return id;
        }
        for (DWORD id = 1; id != 0; ++id) {
            if (!IsIdTaken(id))
                return id;
        }
        return 0;
    }

    // Index of the entry with id, or DuDarNotFound.
    DWORD FindId(DWORD id) const
    {
        for (DWORD i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i]->id == id)
                return i;
        }
        return DuDarNotFound;
    }

    // Deletes every entry with its record, last first; keeps the block and af_; m_nextId becomes 0.
    void DeleteAll()
    {
        while (m_entries.size() != 0) {
            delete m_entries.back();
            m_entries.pop_back();
        }
        m_nextId = 0;
    }

    DWORD af_ = 0;                 // 0 while usable; else the byte count of the insert that failed
    DWORD m_nextId = 0;             // the highest id handed out or inserted so far
    datavect<Entry*> m_entries;     // ascending in the records' order

protected:
    // An id that is not an entry's but is held elsewhere (an owner's pending entry).
    virtual bool IsReservedId(DWORD) const { return false; }

    // Removes the entry at index from the vector without deleting it.
    Entry* TakeOut(DWORD index)
    {
        Entry* entry = m_entries[index];
        m_entries.erase(m_entries.begin() + index, m_entries.begin() + index + 1);
        return entry;
    }

private:
    bool IsIdTaken(DWORD id) const { return FindId(id) != DuDarNotFound || IsReservedId(id); }

    static int Compare(const T& a, const T& b) { return SortOrder<T>::Compare(a, b); }

    // Scans from the end, so records arriving in order cost one comparison each. A list that has
    // recorded a failure takes no more entries.
    DWORD SortedInsert(Entry* entry)
    {
        if (af_ != 0)
            return InsertContainerError;
        Entry** position = m_entries.end();
        while (position != m_entries.begin()) {
            const int order = Compare(*position[-1]->record, *entry->record);
            if (order == 0)
                return InsertEqualKey;
            if (order < 0)
                break;
            --position;
        }
        using Repeat = typename datavect<Entry*>::repeat_iterator;
        if (m_entries.insert(position, Repeat{&entry, 0}, Repeat{&entry, 1}) != nullptr)
            return InsertDone;
        // The failed insert left the entries as they were: the list keeps the failure, and the
        // entry vector stays readable so that the entries can still be deleted.
        af_ = m_entries.af_;
        m_entries.af_ = 0;
        return InsertContainerError;
    }
};

// Owns a record being decoded until it is handed on (Release) or the scope ends.
template <class T>
class DeleteGuard {
public:
    explicit DeleteGuard(T** record) : m_record(record) {}
    DeleteGuard(const DeleteGuard&) = delete;
    DeleteGuard& operator=(const DeleteGuard&) = delete;
    ~DeleteGuard()
    {
        if (!m_released && m_record != nullptr)
            delete *m_record;
    }

    void Release() { m_released = true; }

private:
    T** m_record;
    bool m_released = false;
};
