// A small list element for the tests: a sort member ("key", ascending), a member under the unique
// constraint ("name": two elements with the same non-empty name clash) and a plain member
// ("port"). Two instructions of its own: "Rotate" moves the key by 25 modulo 100, "Double"
// doubles the port and refuses ports above 65535. Every instruction the element runs is counted.
// Helpers run lines and queries against a list.
#pragma once

#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/ExpressionResult.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/lists/SortedListEvaluator.h"
#include "testsupport/editor/CommandLines.h"
#include "testsupport/Bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace liststest {

class Item : public MemberMapEvaluator {
public:
    Item() { SetDefaults(false); }
    Item(DWORD k, const std::u16string& n, DWORD p = 22) : key(k), name(n), port(p) {}
    Item& operator=(const Item& other)
    {
        key = other.key;
        name = other.name;
        port = other.port;
        return *this;
    }

    void DescribeMembers(MemberMap& map) override
    {
        MemberInfo keyInfo(u"key", &key, 0);
        keyInfo.m_sortOrder = 1;
        map.Insert(keyInfo);
        MemberInfo nameInfo(u"name", &name, u"");
        nameInfo.m_unique = 1;
        map.Insert(nameInfo);
        map.Insert(MemberInfo(u"port", &port, 22));
    }

    void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) override
    {
        ++processed;
        if (instruction == u"Rotate") {
            key = (key + 25) % 100;
            return;
        }
        if (instruction == u"Double") {
            if (port > 65535 / 2)
                RaiseEvaluationErr(u"Item: port out of range");
            port *= 2;
            return;
        }
        MemberMapEvaluator::ProcessInstruction(instruction, root);
    }

    static int CompareSortOrder(const Item& a, const Item& b) { return a.key < b.key ? -1 : a.key > b.key ? 1 : 0; }
    static bool IsDistinctFrom(const Item& a, const Item& b) { return a.name.empty() || a.name != b.name; }

    DWORD key = 0;
    std::u16string name;
    DWORD port = 0;
    int processed = 0;
};

using ItemList = SortedListEvaluator<Item>;

using commandlines::Query;
using commandlines::Run;
using commandlines::TypeBack;

// The ids of the entries, in list order.
inline std::vector<DWORD> Ids(const ItemList& list)
{
    std::vector<DWORD> ids;
    for (DWORD i = 0; i < list.EntryCount(); ++i)
        ids.push_back(list.EntryIdAt(i));
    return ids;
}

// The keys of the entries, in list order.
inline std::vector<DWORD> Keys(const ItemList& list)
{
    std::vector<DWORD> keys;
    for (DWORD i = 0; i < list.EntryCount(); ++i)
        keys.push_back(list.ElementAt(i)->key);
    return keys;
}

// A list and a root over it.
class ListFixture : public ::testing::Test {
protected:
    std::u16string Run(const std::u16string& line) { return liststest::Run(m_root, line); }
    std::u16string Query(const std::u16string& query) { return liststest::Query(m_root, query); }
    // The list's own answer to query (its path empty), or the error text.
    std::u16string Ask(const std::u16string& query)
    {
        try {
            ExpressionResult result;
            m_list.ProcessQuery(query, m_root, u"", u"", result);
            std::u16string text;
            result.ToString(text, false);
            return text;
        } catch (const EvaluationErr& error) {
            return error.Text();
        }
    }

    // Adds an entry through the model, with the next id.
    void Add(DWORD key, const std::u16string& name = u"", DWORD port = 22)
    {
        ASSERT_EQ(m_list.AddEntry(new Item(key, name, port)), InsertDone);
    }

    ItemList m_list;
    RootEvaluator m_root{m_list};
};

// Entries key 10 "a" (id 1), key 20 "b" (id 2), key 30 "c" (id 3).
class ThreeEntries : public ListFixture {
protected:
    void SetUp() override
    {
        Add(10, u"a");
        Add(20, u"b");
        Add(30, u"c");
    }
};

} // namespace liststest

// Wide texts as UTF-8, so that assertions print readable texts.
using testsupport::ToUtf8;
