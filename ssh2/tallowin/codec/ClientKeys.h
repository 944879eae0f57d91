// ClientKeys: the "keys" member of every group and account, the public keys its users may log in
// with, in the order they were added; the command language numbers them from 0. Keys that enter
// through Add or Import never repeat a key blob of the list and pass the strict blob check. Its
// command language:
//
//   instructions  Add "<hex wire form>" | Import "<file>" | Erase [<nr|search text>] | Clear
//   queries       ? | % | * | Info [<nr|search text>]
//
// Refusals raise EvaluationErr "ClientKeys: Input '<input>': <reason>".
#pragma once

#include "ssh2/tallowin/codec/ClientKey.h"
#include "ssh2/tallowin/codec/OwnWindowEvaluator.h"
#include "foundation/AllocFailure.h"

#include <vector>

class ClientKeys : public OwnWindowEvaluator, public virtual AllocFailure {
public:
    ClientKeys() = default;
    ClientKeys(const ClientKeys& other);
    // Copies the evaluator texts and window state, then the keys: a list with a failure recorded
    // keeps its keys; otherwise it takes the source's failure, or from a sound source its keys. A
    // copy that runs out of memory keeps the old keys and records the byte size of the key vector.
    ClientKeys& operator=(const ClientKeys& other);

    std::u16string TypeName() const override;
    std::u16string Summary() const override;
    void SetDefaults(bool deep) override;
    bool IsDefault() const override;
    void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) override;
    void ProcessQuery(const std::u16string& query, RootEvaluator& root, const std::u16string& memberPath,
                      const std::u16string& indent, ExpressionResult& result) override;

    // The position of the first key with the same blob bytes, or -1.
    int FindKey(const CryptoPP::SecByteBlock& keyBlob) const;

    std::vector<ClientKey> m_keys;

private:
    void AddKey(const std::u16string& hex, const class InputParser& parser);
    void ImportKeys(const std::u16string& fileName, const class InputParser& parser);
    // Positions of the keys the argument selects: all without one, the key at a Number, the keys
    // a String matches, none for any other value.
    std::vector<bool> Matching(const ExpressionResult* argument) const;
    std::u16string KeyScript(const std::u16string& indent) const;
    std::u16string KeyInfo(const ExpressionResult* argument) const;
};

// True when the search text, lower-cased, is part of the key's comment, algorithm, MD5 or
// Bubble Babble text, lower-cased.
bool ClientKeyMatches(const std::u16string& search, const ClientKey& key);
