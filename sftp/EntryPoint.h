// How the listing, the download and the upload end: inside, a step that fails throws its failure
// record and a sink's false answer or the abort event throws DravoManager3::Abort; the entry point
// catches both, and anything else, and turns them into the reports. Nothing escapes it.
#pragma once

#include "sftp/DravoManager3.h"

#include "foundation/TextConversion.h"

#include <exception>

namespace SFTP {

// A sink's answer: false aborts.
inline void Require(bool answer)
{
    if (!answer)
        throw DravoManager3::Abort();
}

// Runs work. A Record it throws goes to report, and so does any other exception as a Record of
// operation 0 whose text is the exception's narrow message in the ANSI code page (empty when it
// has none), each with basic copied in; a false answer from report, an Abort, or a report that
// throws marks basic aborted.
template <class Record, class Basic, class Work, class Report>
void RunEntryPoint(Basic& basic, Work work, Report report)
{
    const auto fail = [&](Record failure) {
        static_cast<Basic&>(failure) = basic;
        if (!report(failure))
            basic.aborted = true;
    };
    try {
        try {
            work();
        } catch (const Record& failure) {
            fail(failure);
        } catch (const DravoManager3::Abort&) {
            basic.aborted = true;
        } catch (const std::exception& e) {
            Record failure;
            failure.text = ToWideString(cpstring(e.what(), cpstring::UpToZero, GetACP()));
            fail(failure);
        } catch (...) {
            fail(Record());
        }
    } catch (...) {
        basic.aborted = true;
    }
}

} // namespace SFTP
