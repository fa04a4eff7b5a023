// How host code reports a failure that ends the run: it throws a Failure
// whose text is what the user reads after "tumblox: ", and main prints it
// and exits with its code (2: the command line or a file given on it will
// not do; 1: anything else). What is expected and handled on the spot
// (a joiner turned away, a file that is not there yet) is a value, not a
// Failure.
#pragma once

#include <stdexcept>
#include <string>

namespace common {

struct Failure : std::runtime_error {
    explicit Failure(const std::string &message, int exit_code = 1)
        : std::runtime_error(message), code(exit_code) {}
    int code;
};

} // namespace common
