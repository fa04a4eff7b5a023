/*
 * Turns DOS names into host paths and opens, replaces and locks the files behind them. A name has
 * its backslashes turned into slashes and is then matched component by component: reads search the
 * folder layers from the top down, writes resolve in the top one alone. Opening, replacing and
 * locking first ask the list of names served from memory, so such a name never reaches the disk. A
 * replacement is constructed, written and then committed, and a failure at any step is remembered
 * until the commit.
 */
#include "pc/dosfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "pc/tempnames.h"

namespace {

std::vector<std::string> layers{""}; // top first
std::vector<std::string> hidden;     // read from the top layer only

// The string belongs to the caller and must outlive its entry here.
struct Served {
    std::string name;
    std::string *contents;
};
std::vector<Served> served;

// Names are compared whole and as given, before any backslash is converted, so A\B and A/B are two
// different served names.
bool named(const Served &s, const char *name) {
    return strcasecmp(s.name.c_str(), name) == 0;
}

std::string *servedfile(const char *name) {
    for (const Served &s : served)
        if (named(s, name)) return s.contents;
    return nullptr;
}

bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `component` but for case.
std::string matchcase(const std::string &folder, const std::string &component) {
    // An empty folder means the current directory. A folder that cannot be opened leaves the
    // component as written, which lets resolve carry on past a missing folder.
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return component;
    std::string found = component;
    while (dirent *entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// The file a name stands for: a symbolic link is followed to its end,
// even when that file does not exist yet.
std::string linktarget(std::string path) {
    // The hop limit ends a loop of links.
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        // One byte more than the link's length, so a link that grew since lstat fills the buffer
        // and is rejected below instead of being used cut short.
        std::string link(static_cast<std::size_t>(st.st_size) + 1, '\0');
        const ssize_t n = readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) break;
        link.resize(static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        // A relative link counts from the folder holding it: a/b linking to c gives a/c.
        path =
            link[0] == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    }
    return path;
}

// A file that may be written: the user may write it and it is not marked
// read-only (which the superuser's access would ignore).
bool writable(const std::string &path, const struct stat &st) {
    return access(path.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
}

// The permissions a newly created file gets.
mode_t newfilemode() {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// `path` (with '/' separators) under `base`, its components matched
// case-insensitively; `base` itself is taken as it stands.
std::string resolve(const std::string &base, const std::string &path) {
    std::string resolved = base.empty() || path[0] == '/' ? "" : base + "/";
    // An exact spelling wins over any other match and saves reading the folders.
    if (exists(resolved + path)) return resolved + path;
    size_t start = 0;
    if (path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    // Each round adds one component to the resolved path, so the next is looked up in the folder
    // as really spelled. Empty components are skipped, which folds doubled slashes into one.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        if (!component.empty()) {
            std::string folder = resolved;
            if (component != "." && component != "..") component = matchcase(folder, component);
            resolved += component;
            if (end < path.size()) resolved += '/';
        }
        start = end + 1;
    }
    return resolved;
}

// Compares the whole path after hostname has converted it, so a hidden name with a folder in it
// must be given with forward slashes.
bool ishidden(const std::string &path) {
    return std::any_of(hidden.begin(), hidden.end(), [&path](const std::string &h) {
        return strcasecmp(h.c_str(), path.c_str()) == 0;
    });
}

std::string hostname(const char *name) {
    std::string path(name);
    for (char &c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace

namespace pc {

void set_dosfolders(std::vector<std::string> folders, std::vector<std::string> names) {
    // A game working in place has its data folder for its own: one look.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    // The list is never left empty, since the path functions use layers.front() unchecked.
    layers = folders.empty() ? std::vector<std::string>{""} : std::move(folders);
    hidden = std::move(names);
}

void serve_from_memory(const char *name, std::string *contents) {
    // Dropping the earlier entry first keeps one entry per name; with null contents that is all
    // that happens.
    std::erase_if(served, [name](const Served &s) { return named(s, name); });
    if (contents) served.push_back({name, contents});
}

} // namespace pc

std::string dospath(const char *name) {
    const std::string path = hostname(name);
    // An empty name stays empty; resolved, it would become the layer's folder itself.
    if (path.empty()) return path;
    const std::string top = resolve(layers.front(), path);
    if (path[0] == '/' || exists(top) || ishidden(path)) return top;
    for (std::size_t i = 1; i < layers.size(); ++i) {
        const std::string below = resolve(layers[i], path);
        if (exists(below)) return below;
    }
    // Found in no layer: the top path is given, so opening it for reading fails in the ordinary
    // way.
    return top;
}

std::string dospathin(const std::string &folder, const char *name) {
    const std::string path = hostname(name);
    return path.empty() ? path : resolve(folder, path);
}

std::string doswritepath(const char *name) {
    const std::string path = hostname(name);
    if (path.empty()) return path;
    if (!layers.front().empty() && path[0] != '/') {
        std::error_code ignored; // a folder that cannot be made fails the write itself
        // Only the layer's folder is made, not folders inside the DOS name.
        std::filesystem::create_directories(layers.front(), ignored);
    }
    return resolve(layers.front(), path);
}

std::string doswritefolder() {
    std::error_code ec;
    const std::filesystem::path top = layers.front().empty()
                                          ? std::filesystem::current_path(ec)
                                          : std::filesystem::absolute(layers.front(), ec);
    std::string folder = top.lexically_normal().string();
    // Normalising keeps a trailing slash, which is removed here except from the root.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool replacefile(const std::string &name, const void *data, std::size_t size) {
    FileReplacement file(name);
    return file.write(data, size) && file.commit();
}

FileReplacement::FileReplacement(const std::string &name) : target_(linktarget(name)) {
    struct stat old;
    const bool existed = stat(target_.c_str(), &old) == 0;
    // Leaves fd_ at -1 and ok_ false, so later writes and the commit fail and the old file stays.
    if (existed && !writable(target_, old)) return;
    const std::size_t slash = target_.rfind('/');
    folder_ = slash == std::string::npos ? "." : target_.substr(0, slash + 1);
    // The temporary file shares the target's folder because rename cannot cross file systems.
    // mkstemp then writes the name it chose into temp_.
    temp_ = temppattern(slash == std::string::npos ? "" : folder_, savetemp_prefix);
    fd_ = mkstemp(temp_.data());
    // mkstemp makes the file private to its owner, so the old file's permissions, or those of a
    // new file, are set explicitly.
    ok_ = fd_ >= 0 && fchmod(fd_, existed ? old.st_mode & 07777 : newfilemode()) == 0;
}

FileReplacement::~FileReplacement() {
    // No descriptor means that nothing was created or that commit has already dealt with the file.
    if (fd_ < 0) return;
    close(fd_);
    unlink(temp_.c_str());
}

bool FileReplacement::write(const void *data, std::size_t size) {
    return write_at(size_, data, size);
}

bool FileReplacement::write_at(std::size_t offset, const void *data, std::size_t size) {
    const char *bytes = static_cast<const char *>(data);
    // pwrite may take only part of the data, so the rest is offered again. Once ok_ is false,
    // later calls write nothing.
    for (std::size_t done = 0; ok_ && done < size;) {
        const ssize_t n = pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        ok_ = n > 0;
        if (ok_) done += static_cast<std::size_t>(n);
    }
    // Rewriting earlier bytes does not move the append point: after 100 bytes, 4 bytes written at
    // offset 0 leave size_ at 100.
    size_ = std::max(size_, offset + size);
    return ok_;
}

bool FileReplacement::commit() {
    if (fd_ < 0) return false;
    // The data must be on disk before the rename, or a crash could leave the name on an incomplete
    // file.
    bool ok = ok_ && fsync(fd_) == 0;
    // close stands first so that it runs even after a failure.
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        unlink(temp_.c_str());
        return false;
    }
    // Syncing the folder makes the rename itself last through a crash. The new file is already in
    // place, so a failure here does not change the result.
    const int dir = open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

DosLock::DosLock(const char *name) {
    if (servedfile(name)) {
        held_ = true;
        return;
    }
    const std::string path = doswritepath(name);
    const std::size_t slash = path.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    // For example, save/GAME.DAT is locked through save/.GAME.DAT.lock.
    const std::string lockpath = path.substr(0, base) + "." + path.substr(base) + ".lock";
    fd_ = open(lockpath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    int taken;
    // Waits for the current holder, and starts again when a signal interrupts the wait. A second
    // DosLock on the same name in one thread would wait for itself.
    while ((taken = flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    held_ = taken == 0;
}

DosLock::~DosLock() {
    if (fd_ >= 0) close(fd_); // gives the lock back
}

std::FILE *dosopen(const char *name, const char *mode) {
    // The stream reads the string's own buffer, so it must be closed before the contents are
    // replaced.
    if (std::string *contents = servedfile(name))
        return fmemopen(contents->data(), contents->size(), mode);
    return std::fopen(dospath(name).c_str(), mode);
}

bool doswrite(const char *name, const void *data, std::size_t size) {
    if (std::string *contents = servedfile(name)) {
        contents->assign(static_cast<const char *>(data), size);
        return true;
    }
    return replacefile(doswritepath(name), data, size);
}
