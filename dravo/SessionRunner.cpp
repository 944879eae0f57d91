// The session runner of this build: the SSH session is not part of it yet, so a run that would
// connect ends as a session failure.
#include "dravo/SessionRunner.h"

#include "dravo/ResultCode.h"
#include "dravo/console/MessagePrinting.h"

void RunSession(ProgramParameters&)
{
    PrintMessage(u"The SSH session is not available in this build.", MessageError);
    ProgramResult().SetFirst(100);
}
