#include <gtest/gtest.h>

#include "platform/cp1250.h"

TEST(Cp1250, RoundTrip) {
    for (int b = 1; b < 256; ++b) {
        EXPECT_EQ(kalupa::cp1250::fromUnicode(kalupa::cp1250::toUnicode(static_cast<unsigned char>(b))), b);
    }
}
