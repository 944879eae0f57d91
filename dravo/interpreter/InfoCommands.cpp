// version and help.
#include "dravo/startup/UsageTexts.h"
#include "dravo/interpreter/CommandInterpreter.h"
#include "dravo/interpreter/InterpreterText.h"
#include "foundation/CmdLine.h"

#include <string>

void CommandInterpreter::CommandVersion(CmdLine& commandLine)
{
    // Checked before anything prints, so a line it rejects gives no version text.
    commandLine.CheckUnreferenced(false);
    const std::string digits = std::to_string(SftpVersion());
    // The decimal digits are plain ASCII, so widening them one by one to 16-bit characters keeps
    // them the same.
    const widestring version(std::u16string(digits.begin(), digits.end()).c_str());
    m_console.WriteColored(Concat(m_versionText, u".\nUsing SFTP version ", version, u".\n"), ColourMap{{0, 0}}, false);
}

void CommandInterpreter::CommandHelp(CmdLine& commandLine)
{
    widestring subject;
    // No RequiredParam here: the subject is optional, and it is handed on together with the
    // protocol version in use.
    commandLine.GetParam(1, subject, true);
    PrintUsageText(subject, SftpVersion());
}
