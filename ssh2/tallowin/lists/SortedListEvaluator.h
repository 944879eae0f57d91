// SortedListEvaluator<T>: a settings member that holds a variable number of records of one type.
// The entries (id and owned record) live in the DuDarSortedList<T> base, in T's sort order, with
// distinct non-zero ids; at most one pending 'New' entry is prepared outside them until it is
// committed. The list copies itself deeply, and its language and evaluator operations are those
// of SortedListEvaluatorBase. Model operations report outcomes as results, never as exceptions
// (an element's own exception, such as a refused copy, passes through).
//
// What T provides:
//   - it derives from Evaluator (a settings record, in practice a MemberMapEvaluator): IsDefault,
//     ProcessInstruction, ProcessQuery and the members that test expressions read; deleting a T
//     through a T pointer destroys it completely;
//   - a default constructor (the default record) and a copy assignment T& operator=(const T&)
//     that stops at its first error; a T that has AllocFailure as a base keeps that error in
//     m_allocFailure, which a list copy then reports;
//   - static int CompareSortOrder(const T& a, const T& b), or a SortOrder<T> specialisation:
//     negative when a sorts first, 0 for an equal key, positive otherwise;
//   - optionally static bool IsDistinctFrom(const T& a, const T& b), false when a and b clash
//     (the unique constraint; see UniqueConstraint<T>).
//
// Results of the insert family (DuDarSortedList.h): InsertDone 0, InsertEqualKey 1,
// InsertDuplicateId 2, InsertClash 3, InsertContainerError 4. Results of RepositionEntry:
// RepositionInPlace 0, RepositionMoved 1, RepositionClash -1, RepositionEqualKey -2,
// RepositionFailed -3.
#pragma once

#include "DuDarLib/DuDarSortedList.h"
#include "foundation/AssertionFailed.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/lists/SortedListEvaluatorBase.h"
#include "foundation/AllocFailure.h"

#include <windows.h>

#include <memory>
#include <new>
#include <type_traits>

template <class T>
class SortedListEvaluator : public DuDarSortedList<T>, public SortedListEvaluatorBase {
    using Container = DuDarSortedList<T>;

public:
    using Entry = ListEntry<T>;
    // Given an element, a new copy of it; given null, a new default element; null on failure.
    using EntryFactory = T* (*)(const T* source);

    SortedListEvaluator() { ResetWindowState(); }
    ~SortedListEvaluator() override { DiscardNew(); }

    // Deep copy: every entry cloned with its id through this list's CloneEntry, then the pending
    // entry. nextId_ becomes the largest copied id. Only a list whose af_ is 0 copies; it takes the
    // source's af_, and any failure of the copy (of an entry or of the pending entry) is left in
    // af_ for the owner to read. The factory, the default-entry flag and the window state stay.
    SortedListEvaluator& operator=(const SortedListEvaluator& source)
    {
        if (this == &source)
            return *this;
        if (this->af_ == 0) {
            this->af_ = source.af_;
            if (this->af_ == 0)
                CopyEntriesFrom(source);
        }
        CopyPendingFrom(source);
        return *this;
    }

    // A new element: the factory's result when one is installed; otherwise a default T, assigned
    // from source when one is given. Null when an allocation failed.
    T* CloneEntry(const T* source) const
    {
        if (m_entryFactory != nullptr)
            return m_entryFactory(source);
        std::unique_ptr<T> element(new (std::nothrow) T());
        if (element && source != nullptr)
            *element = *source;
        return element.release();
    }

    // The pending element, made first (with a fresh id and CloneEntry of null) when there is none;
    // null when that failed, the list then being unchanged.
    T* CreateNew() override
    {
        if (m_newEntry != nullptr)
            return m_newEntry->record;
        const DWORD id = this->FreeId();
        Entry* entry = id != 0 ? NewEntry(id, nullptr) : nullptr;
        if (entry == nullptr)
            return nullptr;
        if (id > this->nextId_)
            this->nextId_ = id;
        m_newEntry = entry;
        return entry->record;
    }

    // Discards the pending entry, then makes a default one with the given non-zero id: InsertDone,
    // or InsertDuplicateId when an entry has the id and InsertContainerError when an allocation
    // failed, both leaving no pending entry. nextId_ is not changed.
    DWORD CreateNewWithId(DWORD id) override
    {
        ASSERT(id != 0);
        DiscardNew();
        if (this->FindId(id) != DuDarNotFound)
            return InsertDuplicateId;
        m_newEntry = NewEntry(id, nullptr);
        return m_newEntry != nullptr ? InsertDone : InsertContainerError;
    }

    // Destroys the pending entry with its element.
    void DiscardNew() override
    {
        delete m_newEntry;
        m_newEntry = nullptr;
    }

    // The container's InsertEntry (results 0 to 4); inserting the pending entry clears m_newEntry.
    DWORD InsertEntry(Entry* entry)
    {
        const DWORD result = Container::InsertEntry(entry);
        if (result == InsertDone && entry == m_newEntry)
            m_newEntry = nullptr;
        return result;
    }

    // Inserts the pending entry, made first by CreateNew when there is none; any result but
    // InsertDone leaves it pending.
    DWORD CommitNew() override
    {
        if (m_newEntry == nullptr && CreateNew() == nullptr)
            return InsertContainerError;
        return InsertEntry(m_newEntry);
    }

    // Empties the list (nextId_ 0) and the pending entry; with m_hasDefaultEntry commits one
    // default entry (id 1) and answers CommitNew's result, else InsertDone.
    DWORD ResetToDefaults() override
    {
        DeleteAll();
        DiscardNew();
        return m_hasDefaultEntry ? CommitNew() : InsertDone;
    }

    // The index of the entry with id, or DuDarNotFound.
    DWORD IndexOf(DWORD id) const override { return this->FindId(id); }

    // Deletes every entry, last first; nextId_ becomes 0; the pending entry stays.
    void DeleteAll() override { Container::DeleteAll(); }

    DWORD EntryCount() const override { return this->entries_.size(); }
    DWORD EntryIdAt(DWORD index) const override { return this->entries_[index]->id; }
    T* ElementAt(DWORD index) const override { return this->entries_[index]->record; }

    // Deletes the entry at index with its element.
    void EraseEntry(DWORD index) override { delete this->TakeOut(index); }

    // 0 when there is no pending entry (ids are never 0).
    DWORD PendingId() const override { return m_newEntry != nullptr ? m_newEntry->id : 0; }
    T* PendingElement() const override { return m_newEntry != nullptr ? m_newEntry->record : nullptr; }

    // The element at index processes instruction (its failures pass through), then RepositionEntry.
    // An entry taken out becomes the pending entry. While another entry is pending, a copy of the
    // element is kept first, and an entry that no longer fits gets it back and returns to its
    // place, so that neither entry is lost.
    EntryOutcome ProcessOnEntry(DWORD index, const std::u16string& instruction, RootEvaluator& root) override
    {
        T& element = *ElementAt(index);
        const std::unique_ptr<T> before(m_newEntry != nullptr ? CloneEntry(&element) : nullptr);
        if (m_newEntry != nullptr && !before)
            RaiseEvaluationErr(u"SortedListEvaluator: Instruction '" + instruction + u"': Allocation failed");
        element.ProcessInstruction(instruction, root);
        Entry* removed = nullptr;
        const LONG result = this->RepositionEntry(index, removed);
        if (removed == nullptr)
            return {result, 0};
        if (before && PutBack(removed, *before))
            return {result, m_newEntry->id};
        DiscardNew();
        m_newEntry = removed;
        return {result, 0};
    }

    T* EditedElement() const override { return m_editedElement; }

    void SetEditedElement(Evaluator* element) override
    {
        m_editedElement = static_cast<T*>(element);
        if (m_editedElement != nullptr)
            m_editBackup = *m_editedElement;
    }

    void RestoreEditedElement() override
    {
        if (m_editedElement != nullptr)
            *m_editedElement = m_editBackup;
    }

    DWORD IndexOfElement(const Evaluator* element) const override
    {
        for (DWORD i = 0; i < this->entries_.size(); ++i) {
            if (static_cast<const Evaluator*>(this->entries_[i]->record) == element)
                return i;
        }
        return DuDarNotFound;
    }

    DWORD InsertPending() override
    {
        return m_newEntry != nullptr ? InsertEntry(m_newEntry) : InsertContainerError;
    }

    bool EditedElementClashes() const override
    {
        return m_editedElement != nullptr && !this->IsUnique(*m_editedElement);
    }

    // The entries sort ascending: the scan stops at the first entry that sorts after the element.
    bool EditedElementSortsEqual() const override
    {
        for (DWORD i = 0; i < this->entries_.size(); ++i) {
            const T* other = this->entries_[i]->record;
            if (other == m_editedElement)
                continue;
            const int order = SortOrder<T>::Compare(*m_editedElement, *other);
            if (order == 0)
                return true;
            if (order < 0)
                return false;
        }
        return false;
    }

    LONG RepositionEditedEntry() override
    {
        Entry* removed = nullptr;
        const LONG result = this->RepositionEntry(m_editedIndex, removed);
        if (removed != nullptr && !PutBack(removed, m_editBackup)) {
            DiscardNew();
            m_newEntry = removed;
        }
        return result;
    }

    // Null unless an owner installs one.
    EntryFactory m_entryFactory = nullptr;
    // The pending 'New' entry, owned by the list and never among the entries; null when none.
    Entry* m_newEntry = nullptr;

    // The entry editor's element, not owned, and its values as they were when the editor opened.
    T* m_editedElement = nullptr;
    T m_editBackup;

protected:
    bool IsReservedId(DWORD id) const override { return m_newEntry != nullptr && m_newEntry->id == id; }

private:
    // The size of the failed allocation that an element's own copy recorded, or 0.
    static DWORD CopyFailureOf(const T& element)
    {
        if constexpr (std::is_base_of_v<AllocFailure, T>)
            return element.m_allocFailure;
        else
            return 0;
    }

    // A new entry with id holding CloneEntry(source); null when a part of it could not be made.
    // failure := the size to record for it (0 when it was made).
    Entry* NewEntry(DWORD id, const T* source, DWORD* failure = nullptr) const
    {
        std::unique_ptr<T> element(CloneEntry(source));
        DWORD failed = !element ? static_cast<DWORD>(sizeof(T)) : CopyFailureOf(*element);
        Entry* entry = failed == 0 ? new (std::nothrow) Entry(id, element.get()) : nullptr;
        if (entry != nullptr)
            element.release();
        else if (failed == 0)
            failed = static_cast<DWORD>(sizeof(Entry));
        if (failure != nullptr)
            *failure = failed;
        return entry;
    }

    // Restores a taken-out entry's element and inserts it again; false when that failed.
    bool PutBack(Entry* entry, const T& before)
    {
        *entry->record = before;
        return CopyFailureOf(*entry->record) == 0 && Container::InsertEntry(entry) == InsertDone;
    }

    void RecordFailure(DWORD failed)
    {
        if (this->af_ == 0)
            this->af_ = failed;
    }

    // Source entries are in order already: appended without comparing, stopping at a failure.
    void CopyEntriesFrom(const SortedListEvaluator& source)
    {
        DeleteAll();
        for (DWORD i = 0; i < source.entries_.size(); ++i) {
            const Entry& from = *source.entries_[i];
            DWORD failed = 0;
            Entry* entry = NewEntry(from.id, from.record, &failed);
            if (entry == nullptr)
                return RecordFailure(failed);
            if (from.id > this->nextId_)
                this->nextId_ = from.id;
            if (this->entries_.push_back(entry) != 0) {
                delete entry;
                RecordFailure(this->entries_.af_);
                this->entries_.af_ = 0;
                return;
            }
        }
    }

    void CopyPendingFrom(const SortedListEvaluator& source)
    {
        DiscardNew();
        if (source.m_newEntry == nullptr)
            return;
        DWORD failed = 0;
        m_newEntry = NewEntry(source.m_newEntry->id, source.m_newEntry->record, &failed);
        if (m_newEntry == nullptr)
            RecordFailure(failed);
    }
};
