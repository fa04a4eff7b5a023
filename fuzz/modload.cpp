// libFuzzer target: the MOD loader on arbitrary bytes, then a bounded run
// of the player over what loaded.
#include "audio/mod.h"
#include "pc/machine.h"
#include "songrun.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pc::reset();
    memfile::create("modload");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    static const SongPlayer<MOD> mod{LoadMod,   FreeMod,  ModSize,    initmod, ModCommand,
                                     modplayer, mod_data, mod_volume, mod_on};
    return load_and_play<MOD, mod_errsize>(mod, data, size);
}
