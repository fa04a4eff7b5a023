// make_title OUT.pcx: draws the title picture.
#include <cstdio>
#include <exception>

#include "title.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_title OUT.pcx\n");
        return 2;
    }
    try {
        // The picture is drawn in full before save_pcx is called, so an exception while drawing
        // means that no saving starts.
        art::save_pcx(title::draw(), argv[1]);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_title: %s\n", e.what());
        return 1;
    }
    return 0;
}
