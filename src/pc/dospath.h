// DOS file names on a Linux file system: backslashes separate folders and
// names match without regard to case, as a DOS user expects.
#pragma once

#include <string>

// The path to open for a DOS file name: the name itself when a file of
// that exact name exists, else each component matched case-insensitively
// in its folder; a component with no match is kept as written.
std::string dospath(const char *name);
