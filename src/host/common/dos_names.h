// DOS names of the game's files as they travel in a replay or a network
// start, checked before anything is written under them, and files written
// under them into a folder of their own.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace common {

using Files = std::vector<std::pair<std::string, std::string>>; // DOS name, contents

constexpr std::size_t max_folder_depth = 3;

// A plain DOS file name of the game's: 1 to 8 characters, optionally a dot
// and 1 to 3 more, of letters, digits and _ - ! # $ % & ' ( ) @ ^ { } ~;
// no path, no "..", nothing absolute.
bool plain_dos_name(const std::string &name);
// Plain names joined by backslashes (a file in the game's folders, such as
// tunes\duel.mod), at most max_folder_depth folders deep.
bool relative_dos_name(const std::string &name);

// Writes the files into `folder`, making their folders. False when a name
// is not a relative DOS name or a write fails.
bool write_files(const std::string &folder, const Files &files);

} // namespace common
