// The account the process runs as, and the user and computer names, as UTF-16 on every platform: on the
// NT platform through the wide functions (GetUserNameW in Advapi32Dll, GetComputerNameW in Kernel32Dll),
// elsewhere through the narrow ones with the text converted from the ANSI code page.
#pragma once

#include "foundation/KvLibResult.h"
#include "foundation/TextClasses.h"

// The name of the user the process runs as, into name on success. A failure is recorded (never raised)
// under "GetUserNameA()" on both roads, and name is left as it was.
class GetUserNameWide : public KvLib::FileResult {
public:
    explicit GetUserNameWide(widestring& name);
};

// The computer's name, likewise; failures are recorded under "GetComputerNameA()".
class GetComputerNameWide : public KvLib::FileResult {
public:
    explicit GetComputerNameWide(widestring& name);
};

// What an account name is built from; a part that could not be found is empty. The domain is empty for an
// account of this computer.
struct AccountNameParts {
    widestring name;
    widestring domain;
    widestring computer;
};

// The account name in one of its forms:
//   0  the name
//   1  name "@" computer; the name alone without a computer name
//   2  domain "\" name; the name alone without a domain
//   3  domain "\" name; without a domain, computer "\" name; the name alone without both
// An empty name gives an empty text in every form, and so does any other format.
widestring FormatAccountName(const AccountNameParts& parts, DWORD format);

// The current account in the given form. On the NT platform the name and domain come from the process
// token's user; otherwise, or when that fails, the name is the user name. Failed Windows calls are not
// reported; a function missing from "Advapi32.dll" raises DllLoader::Err.
widestring GetCurrentAccountName(DWORD format);
