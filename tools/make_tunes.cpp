// make_tunes OUTDIR SCORE...: turns each score (see score.h) into the
// module its format names, OUTDIR/<score's name>.mod or .s3m.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "fileio.h"
#include "modwriter.h"
#include "s3mwriter.h"
#include "score.h"

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_tunes OUTDIR SCORE...\n");
        return 2;
    }
    for (int i = 2; i < argc; i++) {
        // The try sits inside the loop so that the message can name the score that failed. The
        // first failure ends the run: modules written for earlier scores stay, and later scores
        // are not looked at.
        try {
            std::ifstream in(argv[i]);
            if (!in) throw std::runtime_error("cannot read the score");
            const score::Song song = score::parse(in);
            const bool mod = song.format == score::Format::Mod;
            // Only the stem of the score's path is kept, so in/a.txt in the Mod format becomes
            // OUTDIR/a.mod.
            const std::filesystem::path out =
                std::filesystem::path(argv[1]) /
                std::filesystem::path(argv[i]).stem().concat(mod ? ".mod" : ".s3m");
            fileio::write(out, mod ? modwriter::write(song) : s3mwriter::write(song));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "make_tunes: %s: %s\n", argv[i], e.what());
            return 1;
        }
    }
    return 0;
}
