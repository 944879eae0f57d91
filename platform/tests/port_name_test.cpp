// Port texts: decimal numbers as they are, other texts through the services database.
#include <cryptopp_network/socket.h>

#include <gtest/gtest.h>

TEST(PortNameToNumber, NumbersAndServiceNames)
{
    EXPECT_EQ(CryptoPP::Socket::PortNameToNumber("22"), 22);
    EXPECT_EQ(CryptoPP::Socket::PortNameToNumber("0"), 0);
    EXPECT_EQ(CryptoPP::Socket::PortNameToNumber("ssh"), 22);
    EXPECT_EQ(CryptoPP::Socket::PortNameToNumber("http", "tcp"), 80);
    // Texts that are not exactly a decimal number are service names.
    for (const char* text : {"022", "", "no-such-service", "22x"})
        EXPECT_THROW(CryptoPP::Socket::PortNameToNumber(text), CryptoPP::Socket::Err) << text;
}
