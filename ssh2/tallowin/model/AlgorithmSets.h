// The four algorithm sets of the algorithms section: one boolean member per algorithm, and beside
// the flags the SSH name lists of the enabled algorithms (comma-separated, in table order, empty
// when none is on). The lists are derived data: OnMembersChanged rebuilds them, and every path
// that changes the flags (construction, instructions, defaults, page commits, decoding) ends with
// it. Only the flags are stored.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"

#include <string>

// One algorithm flag: its member, and the SSH names it adds to name list `list` when on.
struct AlgorithmFlag {
    const char16_t* key;
    const char16_t* caption;  // empty: the page shows the key
    bool defaultOn;
    const char* sshNames;     // one or more names, comma-separated
    BYTE list;                // 0 or 1
    bool separatorBefore;
    const char16_t* help;
};

class AlgorithmSet : public MemberMapEvaluator {
public:
    static constexpr size_t MaxFlags = 9;
    static constexpr size_t MaxLists = 2;

    ~AlgorithmSet() override;

    // Copies the flags and the name lists, not the evaluator state.
    AlgorithmSet& operator=(const AlgorithmSet& other);

    // Defaults through a parent leave the name lists current as well.
    void SetDefaults(bool deep) override;
    void OnMembersChanged() override;
    void DescribeMembers(MemberMap& map) override;

    size_t FlagCount() const { return m_flagCount; }
    bool& Flag(size_t index) { return m_flags[index]; }
    bool Flag(size_t index) const { return m_flags[index]; }
    // The flag of a member key; null when the set has none.
    bool* FindFlag(const std::u16string& key);
    const std::string& NameList(size_t list = 0) const { return m_names[list]; }

    // The flags in member order as booleans.
    DWORD Encode(EncodeContext& context) const;
    // Reads the flags and rebuilds the name lists.
    DWORD Decode(DecodeContext& context);

protected:
    AlgorithmSet(const char* className, const AlgorithmFlag* table, size_t flagCount);
    AlgorithmSet(const AlgorithmSet& other);

private:
    const char* m_className;
    const AlgorithmFlag* m_table;
    size_t m_flagCount;
    bool m_flags[MaxFlags] = {};
    std::string m_names[MaxLists];
};

// Key exchange: dhG1Sha1, dhG14Sha1, dhGexSha1 (KexNames), gssG1Sha1Krb5, gssGexSha1Krb5 (GssKexNames).
class KexAlgs : public AlgorithmSet {
public:
    KexAlgs();
    KexAlgs(const KexAlgs& other) : AlgorithmSet(other) {}
    KexAlgs& operator=(const KexAlgs& other) = default;
    const std::string& KexNames() const { return NameList(0); }
    const std::string& GssKexNames() const { return NameList(1); }
};

class EncrAlgs : public AlgorithmSet {
public:
    EncrAlgs();
    EncrAlgs(const EncrAlgs& other) : AlgorithmSet(other) {}
    EncrAlgs& operator=(const EncrAlgs& other) = default;
    const std::string& EncrNames() const { return NameList(); }
};

class MacAlgs : public AlgorithmSet {
public:
    MacAlgs();
    MacAlgs(const MacAlgs& other) : AlgorithmSet(other) {}
    MacAlgs& operator=(const MacAlgs& other) = default;
    const std::string& MacNames() const { return NameList(); }
};

class CmprAlgs : public AlgorithmSet {
public:
    CmprAlgs();
    CmprAlgs(const CmprAlgs& other) : AlgorithmSet(other) {}
    CmprAlgs& operator=(const CmprAlgs& other) = default;
    const std::string& CmprNames() const { return NameList(); }
};
