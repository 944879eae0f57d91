// ErrorInfo: the collector of error, warning and information texts of the layers that do not
// throw. Failing operations append a text and return a failure value; the caller that can act on
// it formats the collected texts into one message. The collector itself never throws: when one of
// its own allocations fails it records the size in af_ and from then on accepts nothing and formats
// to an empty text.
#pragma once

#include "DuDarLib/DuDarString.h"
#include "DuDarLib/DuDarVector.h"

#include <windows.h>

struct ErrorInfo {
    using TextList = DuDarVector<DuDarString>;

    // 0 while every text could be stored, else the size of the first allocation that failed.
    DWORD af_ = 0;
    // Texts in the order they arrived.
    TextList infos;
    TextList warnings;
    TextList errors;

    ErrorInfo() = default;
    ErrorInfo(const ErrorInfo&) = delete;
    ErrorInfo& operator=(const ErrorInfo&) = delete;

    // Deletes every text and clears every failure marker.
    void Clear();

    // Appends a copy of text to list (one of the three above); returns the resulting af_.
    // A text that carries an allocation failure of its own sets af_ to that size.
    DWORD Add(const DuDarString& text, TextList& list);
    DWORD AddError(const char* text, TextList& list);
    DWORD AddError(const char* text) { return AddError(text, errors); }
    DWORD AddWarning(const char* text) { return AddError(text, warnings); }

    bool HasErrors() const;

    // Each entry as prefix + entry, separator between entries. Empty when af_ is set; an
    // allocation failure while building sets af_ and gives an empty text too.
    DuDarString Join(const TextList& list, const char* prefix, const char* separator);
    // Join(errors, "[Error] ") + Join(warnings, "[Warning] ") + Join(infos, "[Info] "), with
    // nothing between the groups; empty as Join is.
    DuDarString Format(const char* separator);

private:
    void KeepWholeOrNothing(DuDarString& out, DWORD failed);
};
