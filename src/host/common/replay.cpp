/*
 * Writes, reads, stores and lays out replays. format_replay() and parse_replay() are the two
 * halves of one text format: header lines start with '#' and carry the start's settings and files,
 * and the key lines belong to the script parser. keep_replay() stores a formatted text and prunes
 * old ones; lay_out_replay() writes a start's files to a temporary folder and points the DOS file
 * layer at it. A replay that cannot be read throws Failure, while storing and laying out report
 * failure by their result.
 */
#include "host/common/replay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "host/common/failure.h"
#include "host/common/read_file.h"
#include "host/common/sound_setup.h"
#include "host/common/tape.h"
#include "kit/pcx.h"
#include "pc/dosfile.h"
#include "pc/tempnames.h"

namespace common {

namespace {

namespace fs = std::filesystem;

constexpr char title[] = "# Tumblox replay";
constexpr int hex_per_line = 32;

// Lines of printable text, each ended by a line feed. A carriage return
// makes a file hex, so that a line's ending one is the replay's own.
bool is_text(const std::string &s) {
    // Reading adds a line feed after every "# | " line, so text whose last line lacks one must go
    // as hex to come back byte for byte. An empty file counts as text.
    if (!s.empty() && s.back() != '\n') return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= ' ' && c <= '~') || c == '\n' || c == '\t'; });
}

void put_file(std::string &out, const std::string &name, const std::string &body) {
    if (is_text(body)) {
        out += "# file " + name + "\n";
        for (std::size_t at = 0; at < body.size();) {
            // is_text() made sure of a final line feed, so one is always found here. An empty body
            // writes only its "# file" line, which reads back as an empty file.
            std::size_t end = body.find('\n', at);
            out += "# | " + body.substr(at, end - at) + "\n";
            at = end + 1;
        }
        return;
    }
    out += "# hex " + name + "\n";
    // The last line may be shorter: 40 bytes make a line of 32 and one of 8.
    for (std::size_t at = 0; at < body.size(); at += hex_per_line) {
        out += "# : ";
        for (std::size_t i = at; i < std::min(body.size(), at + hex_per_line); ++i) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", static_cast<uint8_t>(body[i]));
            out += two;
        }
        out += "\n";
    }
}

bool parse_hex(std::string_view digits, std::string &out) {
    if (digits.size() % 2) return false;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        unsigned v = 0;
        auto [end, err] = std::from_chars(digits.data() + i, digits.data() + i + 2, v, 16);
        // The end is checked too, because from_chars stops at the first character that is no
        // digit: "4g" would otherwise pass as 4.
        if (err != std::errc{} || end != digits.data() + i + 2) return false;
        out += static_cast<char>(v);
    }
    return true;
}

// An end as it reads back: to the whole microsecond.
double whole_microseconds(double ms) {
    // For example, 1234.5678 becomes 1234.568.
    return std::round(ms * 1000) / 1000;
}

template <typename T> bool parse_number(std::string_view s, T &out) {
    auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be the number, so "12x" is refused, and so is a value outside T's range,
    // such as 70000 for a 16-bit title key.
    return err == std::errc{} && end == s.data() + s.size() && !s.empty();
}

// One header line into the replay; an error text when it is not one.
std::string header_line(std::string_view line, Replay &r, std::string *&file, bool &hex) {
    const std::string bad = "bad replay header";
    // Strips the prefix only when it matches, so the tests below can be tried in turn on an
    // untouched line.
    auto word = [&line](std::string_view w) {
        if (line.substr(0, w.size()) != w) return false;
        line.remove_prefix(w.size());
        return true;
    };
    if (word("# seed ")) return parse_number(line, r.seed) ? "" : bad;
    if (word("# end ")) {
        double ms = 0;
        auto [end, err] = std::from_chars(line.data(), line.data() + line.size(), ms);
        // Written as a negated range so that "nan", which from_chars accepts, is refused as well.
        if (err != std::errc{} || end != line.data() + line.size() || !(ms >= 0 && ms < 1e12))
            return bad;
        r.end_ms = whole_microseconds(ms);
        return {};
    }
    if (word("# blaster ")) {
        r.blaster = std::string(line);
        return {};
    }
    if (line == "# nosound" || line == "# nomusic") {
        (line == "# nosound" ? r.nosound : r.nomusic) = true;
        return {};
    }
    if (word("# card ")) {
        if (line.empty() || !sound_card_named(std::string(line))) return bad;
        r.card = std::string(line);
        return {};
    }
    if (word("# titlekey ")) {
        uint16_t key = 0;
        if (!parse_number(line, key)) return bad;
        r.titlekey = key;
        return {};
    }
    if (line == "# keyboard game") {
        r.keyboard = pc::KeyRepeat::Game;
        return {};
    }
    const bool text_file = word("# file ");
    if (text_file || word("# hex ")) {
        // Only the game's own files, once each: a name is never a path.
        if (!is_game_file(line)) return bad;
        if (r.files.contains(std::string(line))) return std::string(line) + " given twice";
        hex = !text_file;
        file = &r.files[std::string(line)];
        return {};
    }
    if (word("# | ")) {
        // A text line needs an open text file: one before any file header, or under a "# hex" one,
        // is an error.
        if (!file || hex) return bad;
        *file += std::string(line) + "\n";
        return {};
    }
    if (word("# : ")) return file && hex && parse_hex(line, *file) ? "" : bad;
    return {}; // other comments and key lines
}

// Puts into the replay's folder the title picture of the user's or the
// game's folder that holds `key`, byte for byte (reading a picture of
// other bytes takes the game other time); failing that, the first one
// found with its key set to `key`.
constexpr char title_picture[] = "title.pcx";
bool put_title_key(uint16_t key, const std::string &folder, const std::string &home,
                   const std::string &data) {
    const std::string to = folder + "/" + title_picture;
    std::optional<pcx::Image> first;
    // The user's folder comes first, so when neither picture has the key, the user's is the one
    // altered.
    for (const std::string &from : {home, data}) {
        std::optional<TitlePicture> title = read_title(dospathin(from, title_picture));
        if (!title) continue;
        if (title->key() == key) return replacefile(to, title->bytes.data(), title->bytes.size());
        if (!first) first = std::move(title->image);
    }
    if (!first) return true; // the game draws no title either
    first->pixels[0] = static_cast<uint8_t>(key);
    first->pixels[first->width] = static_cast<uint8_t>(key >> 8);
    const std::vector<uint8_t> bytes = pcx::encode(*first);
    return replacefile(to, bytes.data(), bytes.size());
}

} // namespace

double end_ms_now() {
    // Ticks become microseconds, are rounded up there, and then become milliseconds with three
    // decimals, the precision format_replay() writes.
    return std::ceil(static_cast<double>(pc::now()) * 1e6 / pc::pit_hz) / 1000;
}

std::string format_replay(const Replay &r) {
    std::string out = std::string(title) + "\n# seed " + std::to_string(r.seed) + "\n";
    if (r.end_ms) {
        char ms[32];
        // A whole end is written without decimals, 93421 as "93421", and another with three,
        // 93421.25 as "93421.250".
        const bool whole = *r.end_ms == std::floor(*r.end_ms);
        std::snprintf(ms, sizeof ms, whole ? "%.0f" : "%.3f", *r.end_ms);
        out += "# end " + std::string(ms) + "\n";
    }
    if (r.blaster) out += "# blaster " + *r.blaster + "\n";
    if (r.card) out += "# card " + *r.card + "\n";
    if (r.nosound) out += "# nosound\n";
    if (r.nomusic) out += "# nomusic\n";
    if (r.keyboard == pc::KeyRepeat::Game) out += "# keyboard game\n";
    if (r.titlekey) out += "# titlekey " + std::to_string(*r.titlekey) + "\n";
    for (const auto &[name, body] : r.files) put_file(out, name, body);
    for (const KeyEvent &e : r.script.events) {
        if (out.size() > max_replay_bytes) break; // too long to keep: no use writing on
        out += script_lines(e);
    }
    return out;
}

Replay parse_replay(const std::string &text) {
    Replay r;
    // The text is gone through twice: parse_script() gets all of it for the keys, then the loop
    // below takes the lines that start with '#'. A script error is therefore reported before a
    // missing title.
    r.script = parse_script(text);
    if (!r.script.error.empty()) throw Failure(r.script.error, 2);
    std::string *file = nullptr;
    bool hex = false;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.ends_with('\r')) line.pop_back(); // written on Windows
        if (number == 1 && line != title) throw Failure("not a replay", 2);
        std::string error = line.starts_with('#') ? header_line(line, r, file, hex) : "";
        if (!error.empty()) throw Failure("line " + std::to_string(number) + ": " + error, 2);
    }
    // Empty text gives no line at all, so the title test in the loop never ran.
    if (number == 0) throw Failure("not a replay", 2);
    return r;
}

Replay read_replay(const std::string &path) {
    // Read outside the try, since read_file()'s errors name the file already and would name it
    // twice.
    const std::string text = read_file(path, max_replay_bytes);
    try {
        return parse_replay(text);
    } catch (const Failure &f) {
        throw Failure(path + ": " + f.what(), f.code);
    }
}

std::string replays_folder(const std::string &home) {
    return (fs::path(home.empty() ? "." : home) / "replays").string();
}

bool keep_replay(const std::string &folder, const std::string &text, std::time_t when) {
    // Tested before the disk is touched: format_replay() stops adding keys past this size, so such
    // a text may be incomplete.
    if (text.size() > max_replay_bytes) return false;
    const fs::path dir = replays_folder(folder);
    std::error_code ec;
    fs::create_directories(dir, ec);
    char name[32];
    std::tm local{};
    localtime_r(&when, &local);
    // Fixed-width fields from year down to second make the order of names the order of local
    // times, which the sort below relies on.
    std::strftime(name, sizeof name, "%Y%m%d-%H%M%S.tbx", &local);
    // Old replays are removed only after the new one is written, so a failed write costs none of
    // them.
    if (!replacefile((dir / name).string(), text.data(), text.size())) return false;

    std::vector<fs::path> kept;
    for (const auto &entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".tbx") kept.push_back(entry.path());
    std::sort(kept.begin(), kept.end());
    // With 12 replays, the first two go. The sum stands on the left because kept.size() -
    // replays_kept would wrap round when there are fewer than ten.
    for (std::size_t i = 0; i + replays_kept < kept.size(); ++i) fs::remove(kept[i], ec);
    return true;
}

std::string lay_out_replay(const GameStart &start, const std::string &home,
                           const std::string &data) {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return "";
    std::string folder = temppattern(temp.string(), replay_prefix);
    // mkdtemp fills in the pattern in place, so `folder` holds the real name from here on.
    if (!mkdtemp(folder.data())) return "";
    bool ok = true;
    std::vector<std::string> absent;
    for (const char *name : game_files) {
        const auto file = start.files.find(name);
        if (file == start.files.end())
            absent.push_back(name);
        else
            ok = ok && replacefile(folder + "/" + name, file->second.data(), file->second.size());
    }
    ok = ok && (!start.titlekey || put_title_key(*start.titlekey, folder, home, data));
    if (!ok) {
        // A half-filled folder is removed and the DOS folders are not yet changed, so the caller
        // gets a complete layout or none.
        fs::remove_all(folder, ec);
        return "";
    }
    pc::set_dosfolders({folder, home, data}, absent);
    return folder;
}

void remove_orphan_replays() {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (!ec) removeorphans(temp.string(), replay_prefix);
}

} // namespace common
