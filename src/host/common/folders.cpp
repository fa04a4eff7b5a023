#include "host/common/folders.h"

#include <filesystem>
#include <unistd.h>

namespace common {
namespace {

namespace fs = std::filesystem;

// The configuration file marks a folder that holds the game's data.
bool holds_game(const fs::path &dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "tumblox.cfg", ec);
}

std::string user_folder(const Place &place) {
    // Only an absolute XDG_DATA_HOME counts; a relative one is ignored.
    if (place.xdg_data_home && place.xdg_data_home[0] == '/')
        return (fs::path(place.xdg_data_home) / "tumblox").string();
    if (place.user_home && place.user_home[0])
        return (fs::path(place.user_home) / ".local/share/tumblox").string();
    return "";
}

} // namespace

Folders choose_folders(const Place &place) {
    Folders f;
    const fs::path own = place.program_dir;
    const fs::path installed = own.parent_path() / "share/tumblox";
    bool staged = false;
    if (!place.data_option.empty()) {
        f.data = place.data_option;
    } else if (!place.program_dir.empty() && holds_game(own)) {
        f.data = own.string();
        staged = true;
    } else if (!place.program_dir.empty() && holds_game(installed)) {
        f.data = installed.string();
    }

    if (!place.home_option.empty())
        f.home = place.home_option;
    else if (f.data.empty() || (staged && access(f.data.c_str(), W_OK) == 0))
        f.home = f.data;
    else
        f.home = user_folder(place);
    if (f.home.empty()) f.home = f.data; // no user folder to be had: in place
    return f;
}

std::string program_dir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

} // namespace common
