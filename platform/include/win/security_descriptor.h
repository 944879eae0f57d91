// Security descriptors in their self-relative form, and their text form. Files are the only objects
// that read one (CreateFile, for the files it creates); see there for what the layer honours.
#pragma once

#include "win/types.h"

typedef DWORD ACCESS_MASK;
typedef PVOID PSECURITY_DESCRIPTOR;
typedef WORD SECURITY_DESCRIPTOR_CONTROL, *PSECURITY_DESCRIPTOR_CONTROL;

#define SECURITY_DESCRIPTOR_REVISION 1
#define ACL_REVISION 2
#define SDDL_REVISION_1 1

// Control flags.
#define SE_OWNER_DEFAULTED 0x0001
#define SE_GROUP_DEFAULTED 0x0002
#define SE_DACL_PRESENT 0x0004
#define SE_DACL_DEFAULTED 0x0008
#define SE_SACL_PRESENT 0x0010
#define SE_SACL_DEFAULTED 0x0020
#define SE_DACL_PROTECTED 0x1000
#define SE_SACL_PROTECTED 0x2000
#define SE_SELF_RELATIVE 0x8000

// Entry types.
#define ACCESS_ALLOWED_ACE_TYPE 0x00
#define ACCESS_DENIED_ACE_TYPE 0x01

#ifndef ERROR_UNKNOWN_REVISION
#define ERROR_UNKNOWN_REVISION 1305L
#endif
#ifndef ERROR_INVALID_ACL
#define ERROR_INVALID_ACL 1336L
#endif
#ifndef ERROR_INVALID_SECURITY_DESCR
#define ERROR_INVALID_SECURITY_DESCR 1338L
#endif

// The self-relative layout: owner, group, system and discretionary lists are byte offsets from the
// start of the descriptor, 0 for none. A DACL present at offset 0 is a null DACL (no protection).
typedef struct _SECURITY_DESCRIPTOR_RELATIVE {
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    DWORD Owner;
    DWORD Group;
    DWORD Sacl;
    DWORD Dacl;
} SECURITY_DESCRIPTOR_RELATIVE, *PISECURITY_DESCRIPTOR_RELATIVE;

// An access list: this header, then AceCount entries, AclSize bytes in all.
typedef struct _ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
} ACL, *PACL;

typedef struct _ACE_HEADER {
    BYTE AceType;
    BYTE AceFlags;
    WORD AceSize; // the whole entry, the identifier included
} ACE_HEADER, *PACE_HEADER;

// An allowing or denying entry; its identifier starts at SidStart.
typedef struct _ACCESS_ALLOWED_ACE {
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
} ACCESS_ALLOWED_ACE, *PACCESS_ALLOWED_ACE;

typedef struct _ACCESS_DENIED_ACE {
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
} ACCESS_DENIED_ACE, *PACCESS_DENIED_ACE;

// Builds a self-relative descriptor from its text, freed with LocalFree; *SecurityDescriptorSize (when
// not null) receives its size. The text is a discretionary list only: "D:", optionally "P" (protected),
// then entries "(A;;rights;;;sid)" or "(D;;rights;;;sid)"; rights are "FA", "FR", "FW", "FX", "GA",
// "GR", "GW", "GX" or a "0x" number; sids are "OW" (owner rights), "WD" (everyone), "SY" (local
// system), "BA" (administrators) or "S-1-..." text. Another revision: ERROR_UNKNOWN_REVISION; any
// other text: ERROR_INVALID_PARAMETER.
BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR StringSecurityDescriptor,
                                                                 DWORD StringSDRevision,
                                                                 PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                 PULONG SecurityDescriptorSize);
