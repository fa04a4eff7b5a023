// The CPU's side of interrupts: the interrupt flag, the vector table and
// delivery. A routine runs with the flag clear; returning from it restores
// the flag (as IRET does), so a routine that calls enable() can be
// interrupted by a request of higher priority than its own.
#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc::detail {

bool if_flag = true;
bool intr = false;

namespace {
isr_t vectors[256];
}

void deliver() {
    while (intr && if_flag) {
        int vector = pic_acknowledge();
        if (vector < 0) return;
        if_flag = false;
        catch_up_card(); // the routine may change what the card reads next
        if (isr_t routine = vectors[vector]) {
            Nested inside;
            routine();
        } else { // nobody home: acknowledge it so lower lines are not blocked
            pic_eoi(vector >= 0x70 ? vector - 0x70 + 8 : vector - 8);
        }
        if_flag = true;
    }
}

void reset_cpu() {
    if_flag = true;
    for (isr_t &v : vectors) v = nullptr;
}

} // namespace pc::detail

using namespace pc::detail;

void disable() {
    if_flag = false;
}

void enable() {
    if_flag = true;
    if (intr) deliver();
}

isr_t getvect(int vector) {
    return vectors[vector & 255];
}
void setvect(int vector, isr_t isr) {
    vectors[vector & 255] = isr;
}
