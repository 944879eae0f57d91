// The thread that reads the terminal and queues its keys as console input records.
#pragma once

#include <windows.h>

#include <vector>

namespace platform::console {

void StartInputReader(int fd);
// Queues decoded records, turning Ctrl+Break into a control event, and Ctrl+C too while the input
// mode has ENABLE_PROCESSED_INPUT.
void QueueKeys(const std::vector<INPUT_RECORD>& records);

} // namespace platform::console
