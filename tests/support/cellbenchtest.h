// A test fixture over a default cell bench, with byte, big-endian word and bit access to the
// bench's document image.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/cellbench.h"

class CellBenchTest : public ::testing::Test {
protected:
    uint8_t& At(int offset) { return bench.document.DocumentImage().Bytes()[offset]; }
    int Be16(int offset) { return At(offset) << 8 | At(offset + 1); }
    void SetBe16(int offset, int v) {
        At(offset) = static_cast<uint8_t>(v >> 8);
        At(offset + 1) = static_cast<uint8_t>(v);
    }
    bool BitOf(int offset, int bit) { return (At(offset) >> bit & 1) != 0; }
    void SetBit(int offset, int bit, bool on) {
        At(offset) = static_cast<uint8_t>(on ? At(offset) | 1 << bit : At(offset) & ~(1 << bit));
    }

    CellBench bench;
};
