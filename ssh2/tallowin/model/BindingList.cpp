/*
 * Writes the bindings as a count followed by the entries, and rebuilds the list from that form.
 * Decoding sends each entry through CreateNew and InsertEntry, so the list's own ordering and
 * clash rules apply to stored data as well. A failed read, allocation or container ends the
 * decoding, while a clash costs only the entry concerned.
 */
#include "ssh2/tallowin/model/BindingList.h"

#include "ssh2/tallowin/model/RecordCoding.h"

BindingList::~BindingList() = default;

DWORD BindingList::Encode(EncodeContext& context) const
{
    RecordEncoder encoder(context, "BindingList");
    encoder.Word32(EntryCount(), "count");
    for (DWORD i = 0; i < EntryCount(); ++i)
        encoder.Part([this, i](EncodeContext& c) { return ElementAt(i)->Encode(c); }, "m_entries");
    return encoder.Result();
}

DWORD BindingList::Decode(DecodeContext& context)
{
    // Emptied before the count is read, so after a failure the list holds just the bindings read
    // up to then.
    DeleteAll();
    DiscardNew();
    RecordDecoder decoder(context, "BindingList");
    DWORD count = 0;
    decoder.Word32(count, "count");
    // A zero result stops the loop, so a count larger than the data ends at the first failed read.
    for (DWORD i = 0; i < count && decoder.Result() != 0; ++i) {
        decoder.Part(
            [this](DecodeContext& c) -> DWORD {
                Binding* binding = CreateNew();
                if (binding == nullptr) {
                    c.m_errorInfo.AddError("BindingList::Decode() - allocation of a decoded binding failed");
                    return 0;
                }
                const DWORD read = binding->Decode(c);
                if (read == 0)
                    return 0;
                const DWORD inserted = InsertEntry(m_newEntry);
                if (inserted == InsertContainerError) {
                    c.m_errorInfo.AddError("BindingList::Decode() - inserting a decoded binding failed");
                    return 0;
                }
                if (inserted != InsertDone)
                    c.m_errorInfo.AddWarning(
                        "BindingList::Decode() - dropping decoded binding - clashes with a previously decoded binding");
                return read;
            },
            "m_entries");
    }
    // Keeps a binding whose read or insertion failed from staying behind as the pending new entry.
    DiscardNew();
    return decoder.Result();
}
