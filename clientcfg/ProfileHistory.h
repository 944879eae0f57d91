// The two history lists of a file-transfer side of a connection profile: entries ordered by
// their key (byte-wise, keys unique), each with a sequence number, and a counter holding the
// highest sequence number in use. Loading keeps at most kProfileHistoryLimit entries, the newest.
#pragma once

#include "foundation/TextClasses.h"

#include <cryptopp/cryptlib.h>

#include <map>
#include <string>

inline constexpr size_t kProfileHistoryLimit = 30;

template <class Value>
class ProfileHistory {
public:
    struct Entry {
        DWORD sequence = 0;
        Value value{};
        bool operator==(const Entry&) const = default;
    };

    // Orders the entries by sequence number (of entries sharing a number only the first in key
    // order takes part), drops the oldest while more than limit remain, renumbers the rest from 0
    // in their order and leaves the counter on the highest number given.
    void Trim(size_t limit)
    {
        std::map<DWORD, std::string> bySequence;
        for (const auto& [key, entry] : entries)
            bySequence.emplace(entry.sequence, key);
        counter = 0;
        for (const auto& [sequence, key] : bySequence) {
            if (entries.size() > limit)
                entries.erase(key);
            else
                entries[key].sequence = counter++;
        }
        if (counter != 0)
            --counter;
    }

    bool operator==(const ProfileHistory&) const = default;

    DWORD counter = 0;
    std::map<std::string, Entry> entries;
};

// key -> (sequence number, text).
class TextHistory : public ProfileHistory<widestring> {
public:
    // Reads a count and that many entries (key, sequence number, UTF-16 text), then trims to the
    // limit. A key read twice keeps its first entry.
    void Load(CryptoPP::BufferedTransformation& in);
};

// key -> (sequence number, mode); a mode other than 1, 2 or 4 is kept as 0.
class ModeHistory : public ProfileHistory<BYTE> {
public:
    void Load(CryptoPP::BufferedTransformation& in);
};
