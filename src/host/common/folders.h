// Where the game's files are: the folders behind its DOS current directory.
#pragma once

#include <string>

namespace common {

struct Folders {
    std::string home; // the user's files, read first and written ("" = current directory)
    std::string data; // the files the game ships with, read when the user has none
};

// What decides the folders: the program's own folder, the command line's
// --home and --data ("" when not given) and the environment's
// XDG_DATA_HOME and HOME (null when unset).
struct Place {
    std::string program_dir;
    std::string home_option, data_option;
    const char *xdg_data_home = nullptr;
    const char *user_home = nullptr;
};

// The data folder: --data, else the program's own folder when the game's
// files are staged beside it, else <program>/../share/tumblox when
// installed, else the current directory. The user's folder: --home, else
// the staged folder itself when it is writable (the game works in place),
// else the current directory when there is no data folder, else
// $XDG_DATA_HOME/tumblox, ~/.local/share/tumblox.
Folders choose_folders(const Place &place);

// The folder the running program was started from.
std::string program_dir();

} // namespace common
