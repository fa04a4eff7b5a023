// A scratch copy of the game's data files as the current directory, as
// the program runs in its game folder.
#pragma once

#include <filesystem>
#include <string>

class GameFolder {
  public:
    explicit GameFolder(const std::string &name) : home_(std::filesystem::current_path()) {
        const std::filesystem::path data = TUMBLOX_DATA_DIR;
        dir_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (const auto &f : std::filesystem::directory_iterator(data))
            std::filesystem::copy(f.path(), dir_ / f.path().filename());
        std::filesystem::current_path(dir_);
    }
    ~GameFolder() {
        std::filesystem::current_path(home_);
        std::filesystem::remove_all(dir_);
    }

  private:
    std::filesystem::path home_, dir_;
};
