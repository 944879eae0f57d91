// RefPtr: sharing, assignment order, empty pointers and holders of null objects; OwnedPtr ownership.
#include "foundation/RefPtr.h"

#include "foundation/OwnedPtr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts deletions to show when RefPtr and OwnedPtr destroy what they point to. Counted adds to an
// int that belongs to the test and outlives the object, so the count can still be read after the
// object is gone. The tests copy, assign and drop pointers, then compare the count with the number
// of objects that should have died.
struct Counted {
    explicit Counted(int& deletions) : deletions_(deletions) {}
    virtual ~Counted() { ++deletions_; }
    int& deletions_;
};

TEST(RefPtr, LastCopyDeletesTheObject)
{
    int deletions = 0;
    {
        RefPtr<Counted> first(new Counted(deletions));
        {
            RefPtr<Counted> second(first);
            EXPECT_EQ(second.Get(), first.Get());
        }
        EXPECT_EQ(deletions, 0);
    }
    EXPECT_EQ(deletions, 1);
}

TEST(RefPtr, AssignmentKeepsSelfAndReleasesTheOld)
{
    int deletions = 0;
    RefPtr<Counted> a(new Counted(deletions));
    Counted* object = a.Get();
    // The object has a single share here, so an assignment that released the old share before
    // taking the new one would delete it.
    a = a;
    EXPECT_EQ(deletions, 0);
    EXPECT_EQ(a.Get(), object);

    RefPtr<Counted> empty;
    RefPtr<Counted> copyOfEmpty(empty);
    EXPECT_TRUE(copyOfEmpty.IsEmpty());
    a = empty;
    EXPECT_EQ(deletions, 1);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Get(), nullptr);
}

TEST(RefPtr, HolderOfNullObjectIsFreedWithoutDeleting)
{
    RefPtr<Counted> null(static_cast<Counted*>(nullptr));
    // IsEmpty asks whether there is a holder, not whether there is an object, so a pointer built
    // from null is not empty although Get returns null.
    EXPECT_FALSE(null.IsEmpty());
    EXPECT_EQ(null.Get(), nullptr);
    RefPtr<Counted> copy(null);
} // the sanitizer reports a leaked holder

TEST(RefPtr, CopiesOnManyThreadsCountCorrectly)
{
    int deletions = 0;
    RefPtr<Counted> shared(new Counted(deletions));
    // The lambda captures nothing, so it converts to the function pointer CreateThread takes. The
    // shared pointer travels through the parameter instead.
    auto copyMany = [](LPVOID parameter) -> DWORD {
        auto* source = static_cast<RefPtr<Counted>*>(parameter);
        for (int i = 0; i < 2000; ++i) {
            RefPtr<Counted> copy(*source);
            RefPtr<Counted> other;
            other = copy;
        }
        return 0;
    };
    std::vector<HANDLE> threads;
    for (int i = 0; i < 4; ++i)
        threads.push_back(CreateThread(nullptr, 0, copyMany, &shared, 0, nullptr));
    for (HANDLE thread : threads) {
        EXPECT_EQ(WaitForSingleObject(thread, 60000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    // The copies made on the threads are gone, and shared still has the one share left.
    EXPECT_EQ(deletions, 0);
    shared = RefPtr<Counted>();
    EXPECT_EQ(deletions, 1);
}

TEST(OwnedPtr, DeletesOnlyWhatItOwns)
{
    int deletions = 0;
    // kept is a local object, so deleting it through the pointer would be an error. Its own
    // destructor adds to deletions later, which works because deletions is declared first and
    // destroyed last.
    Counted kept(deletions);
    { OwnedPtr<Counted> borrowed(&kept, false, false); }
    EXPECT_EQ(deletions, 0);
    { OwnedPtr<Counted> owned(new Counted(deletions), true, false); }
    EXPECT_EQ(deletions, 1);
    { OwnedPtr<int> array(new int[8](), true, true); } // the sanitizer checks delete[] matches new[]
}

} // namespace
