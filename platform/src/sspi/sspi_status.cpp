// Status mapping: the routine error of the major code first, then the mechanism's minor code for the
// failures a plain GSS_S_FAILURE hides (unknown service, unreachable KDC, missing ticket cache, clock skew).
#include "sspi/sspi_status.h"

#include "kernel/time_ticks.h"

#include <krb5.h>

namespace platform::sspi {
namespace {

// Translates GSS-API results into security statuses, and lifetimes into time stamps. StatusOf
// settles success and continuation first, then sequence problems, then searches the two tables,
// and the first match wins. ExpiryOf is independent of it and adds a lifetime to the system clock.
struct MajorStatus {
    OM_uint32 routineError;
    SECURITY_STATUS status;
};

// GSS_S_FAILURE has no entry, so it falls through to the minor codes. An entry for it would hide
// all of them.
const MajorStatus kMajorStatuses[] = {
    {GSS_S_BAD_MECH, SEC_E_SECPKG_NOT_FOUND},
    {GSS_S_BAD_NAME, SEC_E_TARGET_UNKNOWN},
    {GSS_S_BAD_NAMETYPE, SEC_E_TARGET_UNKNOWN},
    {GSS_S_BAD_BINDINGS, SEC_E_INVALID_TOKEN},
    {GSS_S_BAD_STATUS, SEC_E_INTERNAL_ERROR},
    {GSS_S_BAD_SIG, SEC_E_MESSAGE_ALTERED},
    {GSS_S_NO_CRED, SEC_E_NO_CREDENTIALS},
    {GSS_S_NO_CONTEXT, SEC_E_INVALID_HANDLE},
    {GSS_S_DEFECTIVE_TOKEN, SEC_E_INVALID_TOKEN},
    {GSS_S_DEFECTIVE_CREDENTIAL, SEC_E_UNKNOWN_CREDENTIALS},
    {GSS_S_CREDENTIALS_EXPIRED, SEC_E_NO_CREDENTIALS},
    {GSS_S_CONTEXT_EXPIRED, SEC_E_CONTEXT_EXPIRED},
    {GSS_S_BAD_QOP, SEC_E_QOP_NOT_SUPPORTED},
    {GSS_S_UNAUTHORIZED, SEC_E_LOGON_DENIED},
    {GSS_S_UNAVAILABLE, SEC_E_UNSUPPORTED_FUNCTION},
};

struct MinorStatus {
    krb5_error_code code;
    SECURITY_STATUS status;
};

const MinorStatus kMinorStatuses[] = {
    {KRB5KDC_ERR_S_PRINCIPAL_UNKNOWN, SEC_E_TARGET_UNKNOWN},
    {KRB5_KDC_UNREACH, SEC_E_NO_AUTHENTICATING_AUTHORITY},
    {KRB5_REALM_UNKNOWN, SEC_E_NO_AUTHENTICATING_AUTHORITY},
    {KRB5_FCC_NOFILE, SEC_E_NO_CREDENTIALS},
    {KRB5_CC_NOTFOUND, SEC_E_NO_CREDENTIALS},
    {KRB5KRB_AP_ERR_TKT_EXPIRED, SEC_E_NO_CREDENTIALS},
    {KRB5KRB_AP_ERR_SKEW, SEC_E_TIME_SKEW},
    {KRB5KRB_AP_ERR_MODIFIED, SEC_E_MESSAGE_ALTERED},
};

} // namespace

SECURITY_STATUS StatusOf(OM_uint32 major, OM_uint32 minor)
{
    // These two comparisons match the bare codes only; a major code with further bits set goes on
    // to the checks below.
    if (major == GSS_S_COMPLETE)
        return SEC_E_OK;
    if (major == GSS_S_CONTINUE_NEEDED)
        return SEC_I_CONTINUE_NEEDED;
    // The sequence bits sit apart from the routine error and are tested first, so they win when
    // both are present.
    if (GSS_SUPPLEMENTARY_INFO(major) & (GSS_S_DUPLICATE_TOKEN | GSS_S_OLD_TOKEN | GSS_S_UNSEQ_TOKEN | GSS_S_GAP_TOKEN))
        return SEC_E_OUT_OF_SEQUENCE;
    for (const auto& entry : kMajorStatuses)
        if (GSS_ROUTINE_ERROR(major) == entry.routineError)
            return entry.status;
    // Kerberos error codes are signed and the GSS-API hands them over unsigned, hence the cast
    // back.
    for (const auto& entry : kMinorStatuses)
        if (static_cast<krb5_error_code>(minor) == entry.code)
            return entry.status;
    // AcquisitionStatus relies on this fallback to recognise failures without a known cause.
    return SEC_E_INTERNAL_ERROR;
}

TimeStamp ExpiryOf(OM_uint32 lifetimeSeconds)
{
    TimeStamp stamp{};
    // GSS_C_INDEFINITE is the largest 32-bit value; without this branch it would count as about
    // 136 years.
    if (lifetimeSeconds == GSS_C_INDEFINITE) {
        stamp.QuadPart = static_cast<LONGLONG>(kMaxFileTime);
        return stamp;
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Ticks are 100 ns long, so ten hours are 36,000 × 10,000,000 = 360,000,000,000 of them. That
    // exceeds 32 bits, so the lifetime is widened before multiplying.
    stamp.QuadPart = static_cast<LONGLONG>(TicksOf(now) + ULONGLONG(lifetimeSeconds) * kTicksPerSecond);
    return stamp;
}

} // namespace platform::sspi
