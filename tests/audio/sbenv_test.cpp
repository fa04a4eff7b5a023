// The BLASTER variable as the driver reads it.
#include <string>

#include "driver_fixture.h"

namespace {

using Blaster = Driver;

// Sets the BLASTER variable, calls getsbenv and checks its result and the globals it fills. Fields
// may come in any order and either letter case, port numbers are read as hexadecimal, and an
// unknown letter such as H is passed over. A result of 0 does not mean that nothing was stored:
// A300 and T7 are kept, while I1 and I16 become 7 instead of the default 5.
TEST_F(Blaster, FieldsAndRanges) {
    struct Case {
        const char *value;
        int result;
        uint16_t port, irq, dma, type, mpu;
    } cases[] = {
        {"A220 I5 D1 T4", 1, 0x220, 5, 1, 4, 0x330},
        {"a240 i7 d3 t6", 1, 0x240, 7, 3, 6, 0x330},
        {"T6 P300 D5 I10 H5 A260", 1, 0x260, 10, 5, 6, 0x300},
        {"A300 I5 D1", 0, 0x300, 5, 1, 1, 0x330}, // port kept, probed later
        {"A220 I1 D1 T4", 0, 0x220, 7, 1, 4, 0x330},
        {"A220 I16 D1", 0, 0x220, 7, 1, 1, 0x330},
        {"A220 I5 D9 T4", 0, 0x220, 5, 1, 4, 0x330},
        {"A220 I5 D1 T0", 0, 0x220, 5, 1, 0, 0x330},
        {"A220 I5 D1 T7", 0, 0x220, 5, 1, 7, 0x330},
        {"A I D T", 1, 0x220, 5, 1, 1, 0x330},    // no numbers: defaults stay
        {"A99999 I5", 0, 0xFFFF, 5, 1, 1, 0x330}, // too large for the port
        {"A2G0 I5", 0, 0x2, 5, 1, 1, 0x330},      // the number ends at G
        {"", 1, 0x220, 5, 1, 1, 0x330},
    };
    for (const Case &c : cases) {
        // Fields missing from the string keep their earlier values, so each case has to start from
        // the defaults.
        resetsb();
        pc::set_env("BLASTER", c.value);
        EXPECT_EQ(getsbenv(), c.result) << c.value;
        EXPECT_EQ(io_addr, c.port) << c.value;
        EXPECT_EQ(intnr, c.irq) << c.value;
        EXPECT_EQ(dma_ch, c.dma) << c.value;
        EXPECT_EQ(card_id, c.type) << c.value;
        EXPECT_EQ(midi_mpuport, c.mpu) << c.value;
        EXPECT_STREQ(blasterenv, c.value);
    }
}

TEST_F(Blaster, MissingVariableChangesNothing) {
    // A port other than the default 0x220, so that a call which wrote defaults would show.
    io_addr = 0x240;
    EXPECT_EQ(getsbenv(), 0);
    EXPECT_EQ(io_addr, 0x240);
    EXPECT_EQ(blasterenv, nullptr);
}

TEST_F(Blaster, OnlyTheFirst255CharactersAreRead) {
    std::string value = std::string(254, ' ') + "I3";
    pc::set_env("BLASTER", value.c_str());
    EXPECT_EQ(getsbenv(), 1);
    EXPECT_EQ(intnr, 5); // the I is character 255, its number 256: cut off
    // One space fewer makes the 3 character 255, the last one read. The result is 1 both times,
    // since a letter without its number is no error.
    value = std::string(253, ' ') + "I3";
    pc::set_env("BLASTER", value.c_str());
    EXPECT_EQ(getsbenv(), 1);
    EXPECT_EQ(intnr, 3);
}

} // namespace
