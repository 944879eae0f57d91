// Newline rules of text transfers: the newline of a sample of the source file, block conversion
// from one newline to another with the bytes that may begin a newline carried across block
// borders, and the texts of the resume check's reasons.
#pragma once

#include "foundation/TextClasses.h"

#include <cstdint>
#include <string>

namespace SFTP {

// The sample is the first bytes of the source file.
inline constexpr uint32_t NewlineSampleSize = 1000;

// CR LF, LF, LF CR or CR; empty for a binary sample, mixed newlines or none.
std::string DetectNewline(const std::string& sample);

// Puts the carry in front of block, replaces every complete source newline by the target one and
// moves a partial one at the end into the carry. Returns the change of the block's length.
int64_t ConvertBlock(std::string& carry, std::string& block, const std::string& source, const std::string& target);

// Resume check results.
enum ResumeReason : uint32_t {
    ResumeAvailable = 0,
    ResumeTextMode = 257,
    ResumeTargetLarger = 258,
    ResumeNeedsConversion = 259,
    ResumeFilesDiffer = 260,
};
widestring ResumeReasonText(uint32_t reason);

} // namespace SFTP
