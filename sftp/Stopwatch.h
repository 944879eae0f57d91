// A millisecond stopwatch, started when it is made.
#pragma once

#include <cryptopp/hrtimer.h>

#include <cstdint>

namespace SFTP {

class Stopwatch {
public:
    Stopwatch() : m_timer(CryptoPP::TimerBase::MILLISECONDS) { m_timer.StartTimer(); }
    void Restart() { m_timer.StartTimer(); }
    uint32_t ElapsedMs() { return static_cast<uint32_t>(m_timer.ElapsedTime()); }

private:
    CryptoPP::Timer m_timer;
};

} // namespace SFTP
