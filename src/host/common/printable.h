// Text from outside the program (a peer on the network, a file) as it may
// be printed: nothing in it reaches a terminal as a control sequence or
// breaks a line.
#pragma once

#include <string>
#include <string_view>

namespace common {

// Whether every byte is printable ASCII, a space to a tilde.
bool printable_ascii(std::string_view text);

// The text with every byte that is not printable ASCII written as \xNN.
std::string printable(std::string_view text);

} // namespace common
