// DOS files on a Linux file system: backslashes separate folders and
// names match without regard to case, as a DOS user expects; a file is
// replaced whole or not at all.
#pragma once

#include <cstddef>
#include <string>

// The path to open for a DOS file name: the name itself when a file of
// that exact name exists, else each component matched case-insensitively
// in its folder; a component with no match is kept as written.
std::string dospath(const char *name);

// Writes `size` bytes to `name` through "<name>.tmp" renamed over it, so the
// old file stays whole until the new one is complete. False on any failure,
// which leaves no temporary file behind.
bool replacefile(const std::string &name, const void *data, std::size_t size);
