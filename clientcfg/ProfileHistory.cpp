#include "clientcfg/ProfileHistory.h"

#include "clientcfg/ProfileReader.h"

namespace {

widestring ReadHistoryValue(CryptoPP::BufferedTransformation& in, widestring*)
{
    widestring text;
    EncDec::GetUnicodeString(in, text);
    return text;
}

BYTE ReadHistoryValue(CryptoPP::BufferedTransformation& in, BYTE*)
{
    const BYTE mode = EncDec::GetByte(in);
    return mode == 1 || mode == 2 || mode == 4 ? mode : 0;
}

template <class Value>
void LoadHistory(ProfileHistory<Value>& history, CryptoPP::BufferedTransformation& in)
{
    history.entries.clear();
    history.counter = 0;
    const DWORD count = EncDec::GetWord32(in);
    for (DWORD i = 0; i < count; ++i) {
        std::string key;
        EncDec::GetString(in, key);
        typename ProfileHistory<Value>::Entry entry;
        entry.sequence = EncDec::GetWord32(in);
        entry.value = ReadHistoryValue(in, static_cast<Value*>(nullptr));
        history.entries.emplace(std::move(key), std::move(entry));
    }
    history.Trim(kProfileHistoryLimit);
}

} // namespace

void TextHistory::Load(CryptoPP::BufferedTransformation& in) { LoadHistory(*this, in); }

void ModeHistory::Load(CryptoPP::BufferedTransformation& in) { LoadHistory(*this, in); }
