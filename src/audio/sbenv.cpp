// The BLASTER variable: A port, P MPU port (hexadecimal), D DMA channel,
// I IRQ line, T card type (decimal), each the first occurrence of its
// letter, anywhere in the value.
#include <cctype>
#include <cstring>

#include "audio/sb.h"
#include "audio/timer.h"

namespace {

// The number right after the letter, if there is one; at most 0xFFFF.
bool readfield(const char *text, char letter, int base, uint16_t &value) {
    const char *at = std::strchr(text, letter);
    if (!at) return false;
    uint32_t number = 0;
    bool digits = false;
    for (const char *p = at + 1; std::isxdigit(static_cast<unsigned char>(*p)); p++) {
        int digit = std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0' : *p - 'A' + 10;
        if (digit >= base) break;
        number = number * base + digit;
        if (number > 0xFFFF) number = 0xFFFF;
        digits = true;
    }
    if (digits) value = static_cast<uint16_t>(number);
    return true;
}

} // namespace

int getsbenv() {
    dbprintf("getsbenv() - <entry>\n");
    blasterenv = dosgetenv("BLASTER");
    if (!blasterenv) return 0;
    char text[256];
    std::strncpy(text, blasterenv, 255);
    text[255] = 0;
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    dbprintf("getsbenv() - Raw BLASTER=%s\n", text);

    int result = 1;
    if (readfield(text, 'A', 16, io_addr) && (io_addr < 0x210 || io_addr > 0x260)) result = 0;
    readfield(text, 'P', 16, midi_mpuport);
    if (readfield(text, 'D', 10, dma_ch) && dma_ch > 7) {
        result = 0;
        dma_ch = 1;
    }
    if (readfield(text, 'I', 10, intnr) && (intnr < 2 || intnr > 15)) {
        result = 0;
        intnr = 7;
    }
    if (readfield(text, 'T', 10, card_id) && (card_id < 1 || card_id > 6)) result = 0;
    dbprintf("getsbenv() - Processed BLASTER=A%X P%X I%u D%u T%u\n", io_addr, midi_mpuport, intnr,
             dma_ch, card_id);
    return result;
}
