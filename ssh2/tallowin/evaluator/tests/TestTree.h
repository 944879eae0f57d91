// A small settings tree for the command-language tests: one record with a member of every
// kind, a nested record of three members, one of a single member, both password forms and an
// enumeration with an alternate name and a value without a primary name.
#pragma once

#include "ssh2/tallowin/evaluator/EnumInfo.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/evaluator/PasswordEvaluator.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "foundation/DuDarRandom.h"
#include "testsupport/Bytes.h"
#include "testsupport/editor/CommandLines.h"

#include <gtest/gtest.h>

#include <string>

namespace testtree {

// The test secret and the reversible password share CipherKeyBytes and, unless told otherwise,
// MacKeyBytes; the irreversible password takes MacKeyBytes as its single key. The three arrays
// differ in content, so a test can give one password evaluator a mac key that does not match
// another's.
inline const BYTE CipherKeyBytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
inline const BYTE MacKeyBytes[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
inline const BYTE OtherKeyBytes[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};

// Names for the values 0, 1, 2 and 7. The values 3 to 6 have no name at all, so a test can also
// meet a number the enumeration does not know.
class ColourEnumInfo : public EnumInfo, public virtual Singleton<ColourEnumInfo> {
public:
    ColourEnumInfo() : EnumInfo(u"Colour")
    {
        for (auto [name, value] : {std::pair{u"red", 0u}, std::pair{u"green", 1u}, std::pair{u"blue", 2u}}) {
            AddValue(name, value, u"");
            SetPrimaryName(value, name);
        }
        // A second name for 0. No SetPrimaryName follows, so red stays the primary name of that
        // value.
        AddValue(u"crimson", 0, u"Crimson red");
        // The single name of 7, which is not made primary either.
        AddValue(u"grey", 7, u"");
    }
    // MemberInfo records keep the address of this object, so it has to outlive the trees that
    // describe themselves with it. The function-local static is built on the first call and stays
    // until the program ends.
    static const ColourEnumInfo& Instance()
    {
        static const ColourEnumInfo instance;
        return instance;
    }
};

class TestSecret : public CryptBlock {
public:
    const BYTE* CipherKey() const override { return CipherKeyBytes; }
    const BYTE* MacKey() const override { return MacKeyBytes; }
};

// Code page 65001 is UTF-8. The mac key can be chosen for each object, while the cipher key is
// fixed.
class TestReversiblePassword : public ReversiblePasswordEvaluator {
public:
    explicit TestReversiblePassword(const BYTE* macKey = MacKeyBytes)
        : ReversiblePasswordEvaluator(65001), m_macKey(macKey)
    {
    }
    const BYTE* CipherKey() const override { return CipherKeyBytes; }
    const BYTE* MacKey() const override { return m_macKey; }

private:
    // Kept as a pointer, not copied: an array passed to the constructor must live as long as this
    // object.
    const BYTE* m_macKey;
};

class TestIrreversiblePassword : public IrreversiblePasswordEvaluator {
public:
    TestIrreversiblePassword() : IrreversiblePasswordEvaluator(65001) {}
    const BYTE* Key() const override { return MacKeyBytes; }
};

class Endpoint : public MemberMapEvaluator {
public:
    // The member initialisers have run by now, and SetDefaults replaces their values with the
    // described defaults, so a new endpoint has port 22 and not 0.
    Endpoint() { SetDefaults(false); }
    // Copies the current values and does not call SetDefaults: a port of 99 is still 99 in the
    // copy. A field added to the record has to be added here too, or the copy starts with that
    // field's initialiser.
    Endpoint(const Endpoint& other)
        : MemberMapEvaluator(other), port(other.port), address(other.address), enabled(other.enabled)
    {
    }

    // Binds each name to the address of a field in this very object, together with the default
    // that SetDefaults writes there.
    void DescribeMembers(MemberMap& map) override
    {
        MemberInfo portInfo(u"port", &port, 22);
        // Port 0 is refused, as is anything above 65535; the default 22 lies inside the range.
        portInfo.m_validator = ValidatorRef::Create(new RangeValidator(1, 65535));
        map.Insert(portInfo);
        MemberInfo addressInfo;
        addressInfo.m_name = u"address";
        // The kind is set by hand because port and address are both DWORD fields, and the type
        // alone cannot tell an address from a number.
        addressInfo.m_kind = KindIpAddress;
        addressInfo.m_word32 = &address;
        addressInfo.m_word32Default = 0x0A000001;
        map.Insert(addressInfo);
        map.Insert(MemberInfo(u"enabled", &enabled, true));
    }

    DWORD port = 0;
    DWORD address = 0;
    bool enabled = false;
};

class Tag : public MemberMapEvaluator {
public:
    Tag() { SetDefaults(false); }
    void DescribeMembers(MemberMap& map) override { map.Insert(MemberInfo(u"label", &label, u"none")); }
    std::u16string label;
};

class Settings : public MemberMapEvaluator {
public:
    Settings() { SetDefaults(false); }

    void DescribeMembers(MemberMap& map) override
    {
        MemberInfo verboseInfo(u"verbose", &verbose, false);
        verboseInfo.m_sortOrder = 1;
        map.Insert(verboseInfo);
        MemberInfo limitInfo(u"limit", &limit, 8);
        // Unlike the port, the limit may be 0.
        limitInfo.m_validator = ValidatorRef::Create(new RangeValidator(0, 32));
        map.Insert(limitInfo);
        MemberInfo colourInfo;
        colourInfo.m_name = u"colour";
        colourInfo.m_kind = KindWord32Enum;
        colourInfo.m_word32 = &colour;
        // Green, by its number in ColourEnumInfo.
        colourInfo.m_word32Default = 1;
        colourInfo.m_enumInfo = &ColourEnumInfo::Instance();
        map.Insert(colourInfo);
        MemberInfo addressInfo;
        addressInfo.m_name = u"address";
        addressInfo.m_kind = KindIpAddress;
        addressInfo.m_word32 = &address;
        addressInfo.m_word32Default = 0xC0A80001;
        map.Insert(addressInfo);
        map.InsertSeparator();
        map.Insert(MemberInfo(u"level", &level, 3));
        // An enumeration held in a BYTE, where colour uses a DWORD; the default 2 is blue.
        map.Insert(MemberInfo(u"shade", &shade, 2, &ColourEnumInfo::Instance()));
        // The default holds a real tab, so the quoted form has to escape it.
        MemberInfo nameInfo(u"name", &name, u"main\tx");
        nameInfo.m_unique = 1;
        map.Insert(nameInfo);
        MemberInfo narrowInfo;
        narrowInfo.m_name = u"narrow";
        narrowInfo.m_kind = KindNarrowString;
        narrowInfo.m_narrow = &narrow;
        // The two bytes after the n are one character, e with an acute accent, in UTF-8, which
        // matches the code page set below.
        narrowInfo.m_narrowDefault = "n\xc3\xa9";
        narrowInfo.m_codePage = 65001;
        map.Insert(narrowInfo);
        map.Insert(MemberInfo(u"buffer", &buffer, DuDarString("buf"), 65001));
        MemberInfo secretInfo;
        secretInfo.m_name = u"secret";
        secretInfo.m_kind = KindCryptString;
        secretInfo.m_crypt = &secret;
        secretInfo.m_codePage = 65001;
        map.Insert(secretInfo);
        MemberInfo blobInfo;
        blobInfo.m_name = u"blob";
        blobInfo.m_kind = KindBinaryString;
        blobInfo.m_narrow = &blob;
        blobInfo.m_narrowDefault = std::string("\x01\xAB", 2);
        map.Insert(blobInfo);
        map.Insert(MemberInfo(u"endpoint", &endpoint).UpdateInlineFlag());
        map.Insert(MemberInfo(u"tag", &tag).UpdateInlineFlag());
        map.Insert(MemberInfo(u"password", &password));
        map.Insert(MemberInfo(u"account", &account));
    }

    // The initialiser is the opposite of the described default, so a tree whose defaults were
    // applied can be told from one where they were not.
    bool verbose = true;
    DWORD limit = 0;
    DWORD colour = 0;
    DWORD address = 0;
    BYTE level = 0;
    BYTE shade = 0;
    std::u16string name;
    std::string narrow;
    DuDarString buffer;
    TestSecret secret;
    std::string blob;
    Endpoint endpoint;
    Tag tag;
    TestReversiblePassword password;
    TestIrreversiblePassword account;
};

// A tree with its root, and helpers that run lines and return answers or error texts.
class TreeFixture : public ::testing::Test {
public:
    // GoogleTest calls this once before the first test of a suite, not before each test.
    static void SetUpTestSuite()
    {
        ErrorInfo errors;
        ASSERT_TRUE(DuDarRandom::Init(errors));
    }

    // An empty answer means that the line ran; otherwise the answer is the error text.
    static std::u16string Run(RootEvaluator& root, const std::u16string& line) { return commandlines::Run(root, line); }
    std::u16string Run(const std::u16string& line) { return Run(m_root, line); }
    static std::u16string Query(RootEvaluator& root, const std::u16string& query)
    {
        return commandlines::Query(root, query);
    }
    std::u16string Query(const std::u16string& query) { return Query(m_root, query); }
    static std::u16string TypeBack(RootEvaluator& root, const std::u16string& script)
    {
        return commandlines::TypeBack(root, script);
    }

protected:
    // Must be declared before m_root, which is built on a reference to it: members are constructed
    // in declaration order and destroyed in reverse.
    Settings m_tree;
    RootEvaluator m_root{m_tree};
};

} // namespace testtree

// Wide texts as UTF-8, so that assertions print readable texts.
using testsupport::ToUtf8;
