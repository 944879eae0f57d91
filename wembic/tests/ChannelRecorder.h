// A sink that records channel writes as text, for the link and emulator tests.
#pragma once

#include <crypto++/filters.h>

#include <string>

// Records channel writes and message ends as text: "[name:data]" and "[name|]"; consecutive writes
// to one channel are joined, so a frame delivered in chunks reads as one.
class ChannelRecorder : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    explicit ChannelRecorder(std::string& log) : m_log(log) {}
    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override
    {
        return ChannelPut2(CryptoPP::DEFAULT_CHANNEL, data, length, messageEnd, blocking);
    }
    size_t ChannelPut2(const std::string& channel, const CryptoPP::byte* data, size_t length, int messageEnd, bool) override
    {
        const std::string text(reinterpret_cast<const char*>(data), length);
        const bool joins = length && m_open && channel == m_channel && m_log.size() == m_end;
        if (joins)
            m_log.insert(m_log.size() - 1, text);
        else if (length)
            m_log += "[" + channel + ":" + text + "]";
        m_open = length != 0;
        m_channel = channel;
        if (messageEnd) {
            m_log += "[" + channel + "|]";
            m_open = false;
        }
        m_end = m_log.size();
        return 0;
    }

private:
    std::string& m_log;
    std::string m_channel;
    bool m_open = false; // the last entry is data of m_channel
    size_t m_end = 0;    // the log's size after the last entry
};
