// The server's bindings: a sorted list of Binding in interface-then-port order whose entries may
// not clash (the same port on overlapping interfaces). Its owner sets the default-entry flag, so
// its defaults are one binding on 0.0.0.0 port 22.
#pragma once

#include "ssh2/tallowin/lists/SortedListEvaluator.h"
#include "ssh2/tallowin/model/Binding.h"

class BindingList : public SortedListEvaluator<Binding> {
public:
    ~BindingList() override;

    BindingList& operator=(const BindingList& other) = default;

    // The count, then every binding in list order.
    DWORD Encode(EncodeContext& context) const;
    // Empties the list and inserts the stored bindings with fresh ids; one that clashes with an
    // earlier one is dropped with a warning.
    DWORD Decode(DecodeContext& context);
};
