// Finding the card: a DSP at a base port that answers its reset, and an
// interrupt line that carries the interrupt the DSP raises on request.
#include <cstdio>

#include "audio/sb.h"
#include "audio/timer.h"

namespace {

constexpr uint16_t master_mask = 0x21;
constexpr uint16_t slave_mask = 0xA1;
constexpr int cascade_line = 2;
constexpr int test_polls = 30000;

void testintisr() {
    tst_cnt = tst_cnt + 1;
    ackint();
}

// 1 when the DSP's interrupt arrives on line intnr, every other line
// masked meanwhile.
int testint() {
    int vector = int2vect(intnr);
    oldtestvector = getvect(vector);
    tst_cnt = 0;
    uint8_t oldmaster = inportb(master_mask);
    uint8_t oldslave = inportb(slave_mask);

    vdisable();
    outportb(master_mask, 0xFF);
    outportb(slave_mask, 0xFF);
    setvect(vector, testintisr);
    enableint(intnr);
    if (intnr >= 8) enableint(cascade_line);
    venable();

    DSPWrite(0xF2);
    // One bus cycle between polls, as the loop takes on the real machine.
    for (int i = 0; i < test_polls && tst_cnt == 0; i++) mdelay(1);
    if (tst_cnt == 0) ackint();

    vdisable();
    disableint(intnr);
    setvect(vector, oldtestvector);
    outportb(master_mask, oldmaster);
    outportb(slave_mask, oldslave);
    venable();
    return tst_cnt != 0;
}

int scanint() {
    dbprintf("scanint() - <entry>\n");
    if (testint()) return intnr;
    dbprintf("scanint() - original interrupt failed (%d)\n", intnr);
    for (uint8_t line : sbirqlist) {
        intnr = line;
        std::snprintf(korapstr, sizeof korapstr, "scanint() - trying interrupt: %d\n", intnr);
        if (testint()) return intnr;
    }
    dbprintf("scanint() - All interrupt tries failed\n");
    return 0;
}

int checkhard() {
    dbprintf("checkhard() - <entry>\n");
    int reset = DSPReset();
    dbprintf("checkhard() - DSPreset: %d\n", reset);
    if (!reset) {
        sberr = 1;
        return 0;
    }
    int line = scanint();
    dbprintf("checkhard() - scanint chose: %d\n", line);
    if (!line) {
        sberr = 2;
        return 0;
    }
    return 3;
}

} // namespace

int whichcard() {
    dbprintf("whichcard() - <entry>\n");
    if (getsbenv() && checkhard() == 3) return 3;
    dbprintf("whichcard() - Original settings failed\n");
    for (uint16_t port : sbportlist) {
        io_addr = port;
        std::snprintf(korapstr, sizeof korapstr, "whichcard() - Trying new io address: %X\n",
                      io_addr);
        if (checkhard() == 3) return 3;
    }
    dbprintf("whichcard() - FAILED COMPLETELY\n");
    return 0;
}
