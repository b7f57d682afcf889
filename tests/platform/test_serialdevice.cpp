// The termios frame composed from the port's line settings.
#include <gtest/gtest.h>

#include "platform/serialdevice.h"

TEST(ComposeLineSettings, FrameBitsFollowTheSettings) {
    struct Case {
        SerialLineSettings settings;
        tcflag_t expected;  // CSIZE, parity, stop bits and flow control bits of c_cflag
    };
    constexpr tcflag_t kBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    const Case cases[] = {
        {{9600, 8, SerialParity::None, SerialStopBits::One, 0, 1}, CS8},
        {{9600, 7, SerialParity::Even, SerialStopBits::Two, 0, 1}, CS7 | PARENB | CSTOPB},
        {{9600, 8, SerialParity::Odd, SerialStopBits::One, 0, 1}, CS8 | PARENB | PARODD},
        {{9600, 8, SerialParity::Mark, SerialStopBits::One, 0, 1}, CS8 | PARENB | PARODD | CMSPAR},
        {{9600, 6, SerialParity::Space, SerialStopBits::One, 0, 1}, CS6 | PARENB | CMSPAR},
        {{9600, 5, SerialParity::None, SerialStopBits::OneAndHalf, 0, 1}, CS5 | CSTOPB},
        {{9600, 8, SerialParity::None, SerialStopBits::One, 0, 2}, CS8 | CRTSCTS},
    };
    for (const auto& c : cases) {
        termios t{};
        t.c_iflag = IXON | IXOFF | ICRNL | ISTRIP;
        t.c_oflag = OPOST | ONLCR;
        t.c_lflag = ICANON | ECHO | ISIG;
        t.c_cflag = PARENB | CRTSCTS | CS7;
        std::string why;
        ASSERT_TRUE(ComposeLineSettings(c.settings, &t, &why)) << why;
        EXPECT_EQ(t.c_cflag & kBits, c.expected);
        EXPECT_NE(t.c_cflag & CLOCAL, 0u);
        EXPECT_NE(t.c_cflag & CREAD, 0u);
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP | INPCK), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
        EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    }
}

TEST(ComposeLineSettings, RefusesWhatTermiosCannotExpress) {
    termios t{};
    std::string why;
    EXPECT_FALSE(ComposeLineSettings({12345, 8, SerialParity::None, SerialStopBits::One, 0, 1}, &t, &why));
    EXPECT_NE(why.find("12345"), std::string::npos);
    EXPECT_FALSE(ComposeLineSettings({9600, 4, SerialParity::None, SerialStopBits::One, 0, 1}, &t, &why));
    EXPECT_FALSE(ComposeLineSettings({0, 8, SerialParity::None, SerialStopBits::One, 0, 1}, &t, &why));
    for (int baud : {9600, 38400, 115200}) EXPECT_TRUE(IsSupportedBaudRate(baud));
    EXPECT_FALSE(IsSupportedBaudRate(-9600));
}
