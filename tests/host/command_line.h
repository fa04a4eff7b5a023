// The command line as the tests read it: the options, or the refusal's
// text (the usage is not part of it).
#pragma once

#include <string>

#include "host/common/options.h"

struct Parsed {
    common::Options options;
    std::string error; // empty when the command line is taken
};

inline Parsed parse_args(int argc, const char *const *argv) {
    Parsed p;
    try {
        p.options = common::parse_command_line(argc, argv);
    } catch (const common::CommandLineError &e) {
        p.error = e.what();
    }
    return p;
}
