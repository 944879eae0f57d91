// The four algorithm sets of the algorithms section: one boolean member per algorithm, and beside
// the flags the SSH name lists of the enabled algorithms (comma-separated, in table order, empty
// when none is on), held by each set under its own names. The lists are derived data:
// OnMembersChanged rebuilds them, and every path that changes the flags (construction,
// instructions, defaults, page commits, decoding) ends with it. Only the flags are stored.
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

    ~AlgorithmSet() override;

    // Copies the flags, not the evaluator state; each set copies its name lists after them.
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

    // The flags in member order as booleans.
    DWORD Encode(EncodeContext& context) const;
    // Reads the flags and rebuilds the name lists.
    DWORD Decode(DecodeContext& context);

protected:
    AlgorithmSet(const char* className, const AlgorithmFlag* table, size_t flagCount);
    AlgorithmSet(const AlgorithmSet& other);

    // The set's name list `list` of AlgorithmFlag (0 or 1).
    virtual std::string& NameList(BYTE list) = 0;

private:
    const char* m_className;
    const AlgorithmFlag* m_table;
    size_t m_flagCount;
    bool m_flags[MaxFlags] = {};
};

// Key exchange: dhG1Sha1, dhG14Sha1, dhGexSha1 (m_kexNames), gssG1Sha1Krb5, gssGexSha1Krb5 (m_gssKexNames).
class KexAlgs : public AlgorithmSet {
public:
    KexAlgs();
    KexAlgs(const KexAlgs& other) = default;
    KexAlgs& operator=(const KexAlgs& other) = default;

    std::string m_kexNames;
    std::string m_gssKexNames;

protected:
    std::string& NameList(BYTE list) override { return list == 0 ? m_kexNames : m_gssKexNames; }
};

class EncrAlgs : public AlgorithmSet {
public:
    EncrAlgs();
    EncrAlgs(const EncrAlgs& other) = default;
    EncrAlgs& operator=(const EncrAlgs& other) = default;

    std::string m_encrNames;

protected:
    std::string& NameList(BYTE) override { return m_encrNames; }
};

class MacAlgs : public AlgorithmSet {
public:
    MacAlgs();
    MacAlgs(const MacAlgs& other) = default;
    MacAlgs& operator=(const MacAlgs& other) = default;

    std::string m_macNames;

protected:
    std::string& NameList(BYTE) override { return m_macNames; }
};

class CmprAlgs : public AlgorithmSet {
public:
    CmprAlgs();
    CmprAlgs(const CmprAlgs& other) = default;
    CmprAlgs& operator=(const CmprAlgs& other) = default;

    std::string m_cmprNames;

protected:
    std::string& NameList(BYTE) override { return m_cmprNames; }
};
