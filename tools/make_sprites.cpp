// make_sprites OUT.pcx: draws the game's sprite sheet.
#include <cstdio>
#include <exception>

#include "sheet.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sprites OUT.pcx\n");
        return 2;
    }
    // An exception from drawing or saving ends the program with status 1, which keeps it apart
    // from status 2 for a wrong call.
    try {
        art::save_pcx(sheet::draw(), argv[1]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_sprites: %s\n", e.what());
        return 1;
    }
    return 0;
}
