// VirtualFlag: whether a group or account record is virtual, fixed when the record is made. Its
// assignment refuses a source of the other kind, so a record can never change kind.
#pragma once

class VirtualFlag {
public:
    explicit VirtualFlag(bool isVirtual) : m_virtual(isVirtual) {}
    VirtualFlag(const VirtualFlag&) = default;

    // WException "VirtualFlag: unable to copy from object with different virtual flag" when the
    // kinds differ.
    VirtualFlag& operator=(const VirtualFlag& other);

    operator bool() const { return m_virtual; }

private:
    bool m_virtual;
};
