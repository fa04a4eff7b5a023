// Whole-file reads and writes for the tools; they throw on failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fileio {

std::vector<uint8_t> read(const std::string &path);
void write(const std::string &path, const std::vector<uint8_t> &bytes);

} // namespace fileio
