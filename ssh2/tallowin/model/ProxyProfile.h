// ProxyProfile: a named proxy through which the server makes forwarded outgoing connections.
// Rules name it by its profile name, compared byte for byte; the list orders profiles by that
// name. The password is held and stored only in its protected form.
#pragma once

#include "DuDarLib/EncodeDecodeContext.h"
#include "ssh2/tallowin/evaluator/MemberMapEvaluator.h"
#include "ssh2/tallowin/model/ProxyPasswordEvaluator.h"
#include "foundation/AllocFailure.h"

class ProxyProfile : public MemberMapEvaluator, public virtual AllocFailure {
public:
    ProxyProfile();
    ProxyProfile(const ProxyProfile& other);
    ~ProxyProfile() override;

    // The failure word convention over the name, type, host, port, resolve flag and user name;
    // then the password's protected bytes, whose failure word becomes the record's. WException
    // when the password code pages differ.
    ProxyProfile& operator=(const ProxyProfile& other);

    void DescribeMembers(MemberMap& map) override;

    // By name: unsigned bytes over the shorter name, then the shorter name first.
    static int CompareSortOrder(const ProxyProfile& a, const ProxyProfile& b);

    // The seven fields; the password as its protected bytes (none when no password is set).
    DWORD Encode(EncodeContext& context) const;
    // The protected password bytes are taken as stored; only a later decryption tests them.
    DWORD Decode(DecodeContext& context);
    // Type at most 3, a host unless the type is None, a port within 1 to 65535.
    bool IsValid(ErrorInfo& errors) const;

    DuDarString m_profileName;
    BYTE m_proxyType = 0;
    DuDarString m_proxyHost;
    DWORD m_proxyPort = 1080;
    bool m_resolveLocally = false;
    DuDarString m_proxyUsername;
    ProxyPasswordEvaluator m_proxyPassword;

private:
    template <class Coder, class Self>
    static DWORD Code(Coder&& coder, Self& self);
};
