// A purpose-built record for the read-back and command tests: a member of each kind the page reads
// back, validators of every sort, a browse member of each option, a value list, a condition, a nested
// record with a page of its own and a password member. It derives one text from its members, as
// the algorithm sets and bindings do, so a test sees whether OnMembersChanged ran.
#pragma once

#include "ssh2/tallowin/evaluator/EnumInfo.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/evaluator/PasswordEvaluator.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"
#include "testsupport/editor/SecretFixture.h"

namespace probe {

// Refuses an unchecked box in the final check.
class MustBeOnValidator : public FieldValidator {
public:
    bool CheckBool(const MemberInfo&, bool final, BYTE value, std::u16string& error) override
    {
        // Zero passes while editing is under way and is refused only in the final check, so a user
        // can leave the box unchecked for a while.
        if (!final || value)
            return true;
        error = u"The box must be checked";
        return false;
    }
};

inline const EnumInfo& Colours()
{
    // Built once, on first use, and kept for the life of the program, because the colour member
    // stores the address of this object. The values 5, 1 and 9 are neither sorted nor contiguous,
    // so a list position cannot pass for a value, and green has an empty caption.
    static const EnumInfo colours = [] {
        EnumInfo info(u"colour");
        info.AddValue(u"red", 5, u"Red");
        info.AddValue(u"green", 1, u"");
        info.AddValue(u"blue", 9, u"Blue");
        for (const auto& [value, name] : {std::pair{5u, u"red"}, {1u, u"green"}, {9u, u"blue"}})
            info.SetPrimaryName(value, name);
        return info;
    }();
    return colours;
}

// The nested record: one number that starts at 5, inside its range of 1 to 10.
class Leaf : public MemberMapEvaluator {
public:
    std::u16string TypeName() const override { return u"Leaf"; }
    void DescribeMembers(MemberMap& map) override
    {
        MemberInfo count(u"count", &m_count, 5u);
        count.SetCaption(u"Count");
        count.m_validator = ValidatorRef::Create(new RangeValidator(1, 10));
        map.Insert(count);
    }
    DWORD m_count = 5;
};

// Takes both keys from the test fixture, so the password member works without any key set up by
// the test.
class Secret : public ReversiblePasswordEvaluator {
public:
    Secret() : ReversiblePasswordEvaluator(CP_UTF8) {}
    const BYTE* CipherKey() const override { return kTestCipherKey; }
    const BYTE* MacKey() const override { return kTestMacKey; }
};

class Probe : public MemberMapEvaluator {
public:
    std::u16string TypeName() const override { return u"Probe"; }
    void OnMembersChanged() override
    {
        ++m_changes;
        // Stays empty until the first call, then reads "22/probe" for the initial port and name. A
        // stale value shows that a change was not announced.
        m_derived = DecimalText(m_port) + u"/" + m_name;
    }
    void DescribeMembers(MemberMap& map) override
    {
        map.Insert(Caption(MemberInfo(u"enabled", &m_enabled, true), u"Enabled"));
        MemberInfo port(u"port", &m_port, 22u);
        port.SetCaption(u"Port").SetHelp(u"The port to listen on.");
        // The condition holds the address of m_enabled, so it follows the live field and not the
        // value at the time of description.
        port.SetCondition(new FieldEqualsCondition<bool>(&m_enabled, true));
        port.m_validator = ValidatorRef::Create(new RangeValidator(1, 65535));
        map.Insert(port);
        MemberInfo bits(u"bits", &m_bits, BYTE{8});
        bits.SetCaption(u"Significant bits");
        // The range is narrower than the type: 33 fits a BYTE but must be refused.
        bits.m_validator = ValidatorRef::Create(new RangeValidator(0, 32));
        map.Insert(bits);
        map.Insert(Caption(MemberInfo(u"level", &m_level, BYTE{0}), u"Level"));
        map.Insert(Caption(MemberInfo(u"colour", &m_colour, BYTE{5}, &Colours()), u"Colour"));
        MemberInfo name(u"name", &m_name, u"probe");
        name.m_validator = ValidatorRef::Create(new NonEmptyValidator);
        map.Insert(name);
        map.InsertSeparator();
        map.Insert(Raw(u"label", KindNarrowString, u"Label", [&](MemberInfo& m) { m.m_narrow = &m_label; }));
        map.Insert(Caption(MemberInfo(u"comment", &m_comment, DuDarString(), CP_UTF8), u"Comment"));
        map.Insert(Raw(u"blob", KindBinaryString, u"Blob", [&](MemberInfo& m) { m.m_narrow = &m_blob; }));
        MemberInfo keyFile(u"keyFile", &m_keyFile, u"");
        keyFile.SetCaption(u"Key file").SetOptions(1);
        map.Insert(keyFile);
        MemberInfo folder(u"folder", &m_folder, u"");
        folder.SetCaption(u"Root folder").SetOptions(2);
        map.Insert(folder);
        MemberInfo choice(u"choice", &m_choice, u"");
        choice.SetCaption(u"Choice");
        // Names the member that supplies the allowed values, choices below, which holds one quoted
        // value per line. "alpha" and "alpine" share their first three letters, so typing "alp"
        // does not single one out.
        choice.m_restrictedValues = u"choices";
        map.Insert(choice);
        map.Insert(MemberInfo(u"choices", &m_choices, u"\"alpha\"\r\n\"alpine\"\r\n\"beta\"\r\n"));
        // The default is false while the field starts as true, so a fresh record passes
        // MustBeOnValidator, but the described default would fail its final check.
        MemberInfo agreed(u"agreed", &m_agreed, false);
        agreed.SetCaption(u"Agreed");
        agreed.m_validator = ValidatorRef::Create(new MustBeOnValidator);
        map.Insert(agreed);
        map.Insert(Caption(MemberInfo(u"child", &m_child), u"Child"));
        map.Insert(Caption(MemberInfo(u"secret", &m_secret), u"Secret"));
    }

    bool m_enabled = true;
    DWORD m_port = 22;
    BYTE m_bits = 8;
    BYTE m_level = 0;
    BYTE m_colour = 5;
    std::u16string m_name = u"probe";
    std::string m_label;
    DuDarString m_comment;
    std::string m_blob;
    std::u16string m_keyFile;
    std::u16string m_folder;
    std::u16string m_choice;
    // Same text as the default given in DescribeMembers; change both together.
    std::u16string m_choices = u"\"alpha\"\r\n\"alpine\"\r\n\"beta\"\r\n";
    bool m_agreed = true;
    Leaf m_child;
    Secret m_secret;

    int m_changes = 0;
    std::u16string m_derived;

private:
    static MemberInfo Caption(MemberInfo member, const std::u16string& caption)
    {
        // Works on its own copy and returns it, so a member can be captioned within the Insert
        // call.
        member.SetCaption(caption);
        return member;
    }
    template <class Bind>
    static MemberInfo Raw(const std::u16string& name, INT kind, const std::u16string& caption, Bind bind)
    {
        // Starts from an empty MemberInfo, so no default value is given. The bind callback runs
        // last and points the member at its storage, m_label or m_blob.
        MemberInfo member;
        member.m_name = name;
        member.m_kind = kind;
        member.m_codePage = CP_UTF8;
        member.SetCaption(caption);
        bind(member);
        return member;
    }
};

} // namespace probe
