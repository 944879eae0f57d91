/*
 * Turns the status codes and text of a failed GSS-API key exchange into one line and writes it to
 * the console as an error; the language the server names is ignored.
 */
#include "dravo/session/GssKexFailureReporter.h"

#include "dravo/session/SessionText.h"

widestring FormatGssStatus(const char16_t* prefix, uint32_t majorStatus, uint32_t minorStatus,
                           const std::string& message)
{
    widestring text(prefix);
    text.append(u" Major status: ").append(WideNumber(majorStatus));
    text.append(u", minor status: ").append(WideNumber(minorStatus));
    // Trimmed before the test for emptiness, so a message of blanks adds no dangling ", message: "
    // part.
    const widestring trimmed = MakeSentence(ServerText(message), SentenceTrimLeft | SentenceTrimRight);
    if (!trimmed.empty())
        text.append(u", message: ").append(trimmed);
    return MakeSentence(text, SentencePeriod);
}

void GssKexFailureReporter::OnKexFailure(uint32_t majorStatus, uint32_t minorStatus, const std::string& message,
                                         const std::string&)
{
    m_console.WriteMessage(FormatGssStatus(u"GSS key exchanged failed.", majorStatus, minorStatus, message),
                           MessageError);
}
