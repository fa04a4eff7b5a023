// DOS files on a Linux file system: backslashes separate folders and
// names match without regard to case, as a DOS user expects; a file is
// replaced whole or not at all.
//
// The DOS current directory may be several host folders in layers: the
// user's own folder over the game's data, or a replay's folder over both.
// Relative names are read from the first layer that holds the file and
// always written to the top one.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace pc {

// The folders behind the DOS current directory, top first; "" is the
// process's current directory ({""} at start). A name in `hidden` is read
// from the top folder only: the layers below do not have it.
void set_dosfolders(std::vector<std::string> layers, std::vector<std::string> hidden = {});

// Tests and fuzzing: the DOS file `name` (matched without regard to case)
// is `*contents` instead of a file on disk; dosopen reads it and doswrite
// replaces it. A null `contents` puts the name back on disk.
void serve_from_memory(const char *name, std::string *contents);

} // namespace pc

// The path to read a DOS file name from: each component matched
// case-insensitively in its folder (a component with no match is kept as
// written); a relative name in the first layer where it exists, else in
// the top one.
std::string dospath(const char *name);

// The path of a DOS file name in `folder` alone, matched as dospath
// matches it.
std::string dospathin(const std::string &folder, const char *name);

// The path to write a DOS file name to: a relative name in the top
// layer, which is created when missing.
std::string doswritepath(const char *name);

// The folder doswritepath writes relative names into, as an absolute path.
std::string doswritefolder();

// Writes `size` bytes to `name` through a temporary file of its own in the
// same folder, flushed to disk and renamed over it, so the old file stays
// whole until the new one is complete and two writers never mix. A
// symbolic link is followed and its target replaced; a file that may not
// be written is left as it is. False on any failure, which leaves no
// temporary file behind; one left by a killed run is named
// temppattern(folder, savetemp_prefix) (tempnames.h).
constexpr char savetemp_prefix[] = ".tumblox-";
bool replacefile(const std::string &name, const void *data, std::size_t size);

// The same replacement written in pieces: the temporary file is made at
// once, takes the pieces (and changes to what it holds) as they come, and
// replaces `name` at commit(); dropped without a commit, it is removed.
class FileReplacement {
  public:
    explicit FileReplacement(const std::string &name);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    bool write(const void *data, std::size_t size);                        // appends
    bool write_at(std::size_t offset, const void *data, std::size_t size); // overwrites
    bool commit(); // false on any failure so far, which leaves the old file

  private:
    std::string target_, folder_, temp_;
    int fd_ = -1;
    std::size_t size_ = 0; // the end of what was written
    bool ok_ = false;
};

// The lock of the DOS file `name` that every program sharing the file
// takes around reading and replacing it, as DOS's file sharing gives one:
// held by one program at a time, the next waiting for it. It lives on a
// file of its own beside the one written, hidden (".NAME.lock"), since the
// file itself is replaced by a new one at each write. A name served from
// memory needs none and is always held.
class DosLock {
  public:
    explicit DosLock(const char *name);
    ~DosLock();
    DosLock(const DosLock &) = delete;
    DosLock &operator=(const DosLock &) = delete;

    bool held() const { return held_; } // false: its folder cannot be written

  private:
    int fd_ = -1;
    bool held_ = false;
};

// Opens the DOS file `name` for reading ("r" or "rb"): the file at its
// dospath, or the one served from memory under that name.
std::FILE *dosopen(const char *name, const char *mode);

// Replaces the DOS file `name` whole with `size` bytes: the file at its
// doswritepath through replacefile, or the one served from memory.
bool doswrite(const char *name, const void *data, std::size_t size);
