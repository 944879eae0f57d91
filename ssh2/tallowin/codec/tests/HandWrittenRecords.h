// Records written by hand from the format tables: a Windows group and a virtual account, each
// with its members away from their defaults.
#pragma once

#include "AccessRecordSupport.h"

#include <string>

namespace accesstest {

// A domain group from the format tables, every common member away from its default.
inline std::string HandWrittenWindowsGroup()
{
    return HexToBytes("0000012C 02")                                  // priority 300, domain
           + HexToBytes("00000008 43004F005200 5000")                 // winDomain "CORP"
           + HexToBytes("0000000A 5300740061006600 6600")             // group "Staff"
           + HexToBytes("00 02 03 01")                                // login no, network, password required, keys disabled
           + HexToBytes("00000000")                                   // no keys
           + HexToBytes("00 01 01")                                   // remote admin, home dir, remembered shares
           + HexToBytes("00000001")                                   // one share:
           + HexToBytes("00000004 45003A00 01")                       //   "E:", must use it
           + HexToBytes("0000000A 5C005C0073005C00 7800 01")          //   "\\s\x", credentials
           + HexToBytes("00000002 7500 00000003 AABBCC")              //   user "u", protected password bytes
           + HexToBytes("0000000A 61002E0063006D00 6400")             // on-logon "a.cmd"
           + HexToBytes("00000002 5700 01 01 0000270F 01")            //   workDir "W", service, no profile, 9999, breakaway
           + HexToBytes("00000000 00000000 00 00 00000000 00")        // on-logoff: all defaults
           + HexToBytes("01 00 00000004 73006800 00000000")           // breakaway, no shell, "sh", initDir ""
           + HexToBytes("00 00000004 78002000 00")                    // no exec, prefix "x ", no SCP
           + HexToBytes("01 00000002 5200 00 01")                     // SFTP, root "R", no C2S, S2C
           + EmptyRuleBlobs();
}

inline const std::string StoredPassword = std::string(36, '\x11');
constexpr char KeyInsertTime[] = "00D0000000000001";

// One key in its wire form: writer and record version 0, the insert time, the comment "c", the blob.
inline std::string HandWrittenKey()
{
    return String(HexToBytes("00 00") + HexToBytes(KeyInsertTime) + String("c") + String(BlobText(DsaKeyBlob())));
}

// A virtual account from the format tables.
inline std::string HandWrittenVirtualAccount()
{
    return HexToBytes("00000004 76006100")                            // virtAccount "va"
           + String(StoredPassword)                            // the one-way form, 36 bytes
           + HexToBytes("00")                                         // own Windows account
           + HexToBytes("00000002 4400 00000002 7700")                // winDomain "D", winAccount "w"
           + HexToBytes("00000004 76006700")                          // group "vg"
           + HexToBytes("01 02 03 01")                                // login yes, network, password required, keys disabled
           + HexToBytes("00000001") + HandWrittenKey()                // one key
           + HexToBytes("02 01 00 00000000")                          // remote admin no, home dir yes, shares default, none
           + HexToBytes("00 00000002 6300 00000000 01 00 0000000A 01")  // on-logon: own command "c", service, 10 s
           + HexToBytes("01 00000000 00000000 00 00 00000000 00")       // on-logoff: the group's
           + HexToBytes("01 02")                                      // breakaway yes, terminal shell no
           + HexToBytes("00 00000004 73006800")                       // own shell "sh"
           + HexToBytes("01 00000000")                                // initial directory: the group's
           + HexToBytes("01 00 00000002 7800")                        // exec yes, own prefix "x"
           + HexToBytes("02 01")                                      // SCP no, SFTP yes
           + HexToBytes("00 00000002 7200")                           // own SFTP root "r"
           + HexToBytes("01 02")                                      // C2S yes, S2C no
           + EmptyRuleBlobs();
}

} // namespace accesstest
