// A purpose-built record for the page tests: one member of every kind, a separator, an inline
// sub-record (itself holding a record with a page of its own) and a record reached by a link.
#pragma once

#include "ssh2/tallowin/evaluator/EnumInfo.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "foundation/CryptBlock.h"
#include "ssh2/tallowin/model/MemberDescription.h"

namespace pagetest {

// Bytes 1 to 16, a fixed key. Being inline, it is one array for every source file that includes
// this header, and its static storage outlives the records that point at it.
inline const BYTE SampleKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Both overrides return the same array, so the cipher and the MAC work from one key.
class SampleSecret : public CryptBlock {
public:
    const BYTE* CipherKey() const override { return SampleKey; }
    const BYTE* MacKey() const override { return SampleKey; }
};

// Values declared out of order, one without a caption.
class ShadeEnumInfo : public EnumInfo {
public:
    ShadeEnumInfo() : EnumInfo(u"Shade")
    {
        // The values go in as 2, 0, 1, so insertion order and numeric order differ and a list
        // built from either can be told from the other. The empty caption on 1 gives the case of a
        // value with a name but nothing to show.
        AddValue(u"dark", 2, u"Dark shade");
        AddValue(u"light", 0, u"Light shade");
        AddValue(u"mid", 1, u"");
        // Names each of the three values once more, this time in numeric order, so that every
        // value has a primary name.
        for (auto [name, value] : {std::pair{u"light", 0u}, std::pair{u"mid", 1u}, std::pair{u"dark", 2u}})
            SetPrimaryName(value, name);
    }
    static const ShadeEnumInfo& Instance()
    {
        // Built on the first call and kept until the program ends, which matters because member
        // descriptions hold its address.
        static const ShadeEnumInfo instance;
        return instance;
    }
};

class DeepRecord : public MemberMapEvaluator {
public:
    // The fields are already initialised when this body runs, and a virtual call made from it
    // reaches this class's DescribeMembers, not that of a class derived from it.
    DeepRecord() { SetDefaults(false); }
    // The entry points at this object's own field, so it holds only while the record lives and
    // stays where it is.
    void DescribeMembers(MemberMap& map) override { map.Insert(MemberInfo(u"note", &note, u"")); }
    std::u16string note;
};

class InnerRecord : public MemberMapEvaluator {
public:
    InnerRecord() { SetDefaults(false); }
    void DescribeMembers(MemberMap& map) override
    {
        // The described default, 22, differs from the field's initialiser, 0, so a test can tell
        // whether the default was applied.
        map.Insert(MemberInfo(u"port", &port, 22).SetCaption(u"Port").SetHelp(u"The port to listen on."));
        map.Insert(MemberInfo(u"enabled", &enabled, true).SetCaption(u"Enabled"));
        // Deep is described without UpdateInlineFlag, unlike inner in SampleRecord, so both ways
        // of nesting occur on one path.
        map.Insert(MemberInfo(u"deep", &deep).SetCaption(u"Deep"));
    }
    DWORD port = 0;
    bool enabled = false;
    DeepRecord deep;
};

class LinkedRecord : public MemberMapEvaluator {
public:
    LinkedRecord() { SetDefaults(false); }
    void DescribeMembers(MemberMap& map) override { map.Insert(MemberInfo(u"limit", &limit, 5).SetCaption(u"Limit")); }
    DWORD limit = 0;
};

class SampleRecord : public MemberMapEvaluator {
public:
    // inner and linked are fields, so their constructors, with their own SetDefaults calls, have
    // finished before this one runs.
    SampleRecord() { SetDefaults(false); }

    void DescribeMembers(MemberMap& map) override
    {
        MemberInfo flagInfo(u"flag", &flag, true);
        flagInfo.SetCaption(u"Flag").SetHelp(u"Turns it on.");
        // Only flag and name carry sort order 1, and they are inserted far apart, so sorting by
        // this value gives another order than insertion does.
        flagInfo.m_sortOrder = 1;
        map.Insert(flagInfo);
        MemberInfo countInfo(u"count", &count, 7);
        countInfo.SetCaption(u"Count").SetHelp(u"How many.");
        // The range goes on a described member before insertion. The default, 7, lies within 1 to
        // 65535, while the field's initial 0 does not.
        map.Insert(WithRange(countInfo, 1, 65535));
        // The separator's place comes from the order of the calls: it falls between count and
        // shade.
        map.InsertSeparator();
        MemberInfo shadeInfo;
        shadeInfo.m_name = u"shade";
        shadeInfo.m_kind = KindWord32Enum;
        shadeInfo.m_word32 = &shade;
        // 2 is the value named dark, which was added to the enumeration first although it is the
        // highest number.
        shadeInfo.m_word32Default = 2;
        shadeInfo.m_enumInfo = &ShadeEnumInfo::Instance();
        shadeInfo.SetCaption(u"Shade").SetHelp(u"Its shade.");
        map.Insert(shadeInfo);
        // Read from the highest byte down, 0x0A000001 is 10.0.0.1.
        map.Insert(IpAddressMember(u"address", &address, 0x0A000001).SetCaption(u"Address").SetHelp(u"Where."));
        MemberInfo smallInfo(u"small", &small, 3);
        smallInfo.SetCaption(u"Small");
        smallInfo.m_unique = 1;
        map.Insert(smallInfo);
        // A byte member using the same enumeration as the 32-bit shade. Its default, 1, is the
        // value that has no caption.
        map.Insert(MemberInfo(u"level", &level, 1, &ShadeEnumInfo::Instance()).SetCaption(u"Level"));
        MemberInfo nameInfo(u"name", &name, u"none");
        nameInfo.SetCaption(u"Name").SetHelp(u"The name.");
        nameInfo.m_sortOrder = 1;
        nameInfo.m_unique = 1;
        map.Insert(nameInfo);
        MemberInfo narrowInfo;
        narrowInfo.m_name = u"narrow";
        narrowInfo.m_kind = KindNarrowString;
        narrowInfo.m_narrow = &narrow;
        // Three bytes for two characters: n, then C3 A9, the UTF-8 form of e with an acute accent.
        // The code page 65001 set next is UTF-8, so the two must change together. This member has
        // help but no caption.
        narrowInfo.m_narrowDefault = "n\xc3\xa9";
        narrowInfo.m_codePage = 65001;
        narrowInfo.SetHelp(u"Narrow text.");
        map.Insert(narrowInfo);
        map.Insert(MemberInfo(u"buffer", &buffer, DuDarString("buf"), 65001).SetCaption(u"Buffer").SetOptions(1));
        MemberInfo secretInfo;
        secretInfo.m_name = u"secret";
        secretInfo.m_kind = KindCryptString;
        secretInfo.m_crypt = &secret;
        secretInfo.m_codePage = 65001;
        secretInfo.SetCaption(u"Secret").SetHelp(u"Kept secret.");
        map.Insert(secretInfo);
        MemberInfo blobInfo;
        blobInfo.m_name = u"blob";
        blobInfo.m_kind = KindBinaryString;
        blobInfo.m_narrow = &blob;
        // The length is given, so the string takes exactly the bytes 01 and AB. The blob uses the
        // same m_narrow pointer as a narrow string, and only its kind marks it as binary.
        blobInfo.m_narrowDefault = std::string("\x01\xAB", 2);
        blobInfo.SetCaption(u"Blob").SetHelp(u"Raw bytes.");
        map.Insert(blobInfo);
        MemberInfo choiceInfo(u"choice", &choice, u"a");
        choiceInfo.SetCaption(u"Choice");
        // A text value is written with its quotes inside the restriction, while the numeric
        // members below write a bare 1. In all three the default equals the one listed value.
        choiceInfo.m_restrictedValues = u"\"a\"";
        map.Insert(choiceInfo);
        MemberInfo numberInfo(u"number", &number, 1);
        numberInfo.SetCaption(u"Number");
        numberInfo.m_restrictedValues = u"1";
        map.Insert(numberInfo);
        MemberInfo tinyInfo(u"tiny", &tiny, 1);
        tinyInfo.SetCaption(u"Tiny");
        tinyInfo.m_restrictedValues = u"1";
        map.Insert(tinyInfo);
        // inner and linked are both plain fields of this record; the UpdateInlineFlag call, made
        // on inner alone, is what sets their entries apart.
        map.Insert(MemberInfo(u"inner", &inner).SetCaption(u"Inner").SetHelp(u"The inner part.").UpdateInlineFlag());
        map.Insert(MemberInfo(u"linked", &linked).SetCaption(u"Linked"));
    }

    // Each flag and number starts at something other than its described default, such as count at
    // 0 against 7 and small at 0 against 3, so a default that was not applied shows up.
    bool flag = false;
    DWORD count = 0;
    DWORD shade = 0;
    DWORD address = 0;
    BYTE small = 0;
    BYTE level = 0;
    std::u16string name;
    std::string narrow;
    DuDarString buffer;
    SampleSecret secret;
    std::string blob;
    std::u16string choice;
    DWORD number = 0;
    BYTE tiny = 0;
    InnerRecord inner;
    LinkedRecord linked;
};

} // namespace pagetest
