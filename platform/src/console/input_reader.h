// The thread that reads the terminal and queues its keys as console input records.
#pragma once

#include <windows.h>

#include <vector>

namespace platform::console {

void StartInputReader(int fd);
// Queues decoded records, turning Ctrl+C and Ctrl+Break into control events while the input mode
// has ENABLE_PROCESSED_INPUT.
void QueueKeys(const std::vector<INPUT_RECORD>& records);

} // namespace platform::console
