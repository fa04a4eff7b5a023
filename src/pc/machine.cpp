// Power-on of the virtual PC: every device in its BIOS state.
#include "pc/machine.h"
#include "pc/internal.h"

namespace pc {

void reset() {
    using namespace detail;
    reset_host();
    reset_clock();
    reset_bus();
    reset_cpu();
    reset_audio();
    reset_pic();
    reset_pit();
    reset_speaker();
    reset_keyboard();
    reset_dma();
    reset_soundblaster();
    reset_bios();
    reset_vga();
    reset_heap();
    reset_dos();
    reset_console();
}

} // namespace pc
