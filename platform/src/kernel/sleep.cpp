// Sleep: 0 gives up the rest of the time slice; INFINITE never returns.
#include <windows.h>

#include <chrono>
#include <thread>

void WINAPI Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    do
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
    while (dwMilliseconds == INFINITE);
}
