// Wire form, every number little-endian:
//   header: magic u32, protocol_version u16, type u8 (1 + the Message's
//           index), body length u32 (exactly what follows)
//   text:   u16 length, bytes; file contents: u32 length, bytes
//   flag:   u8, 0 or 1; optional: flag, then the value when it is 1
//   lists:  a count (u8; u16 for key events), then the items
//   key event: ms u64, u8 length (1..max_event_bytes), bytes
// Hello: release, watcher, players. Refuse: reason. Lobby: seats, watchers
// u16. Start: machine u8, seed u32, card ("" for none), blaster?, nosound,
// nomusic, keyboard u8, titlekey? u16, end_ms? u64, delay_ms u32, files
// (name, contents: the game's files, then the tunes), seats (slot u8, 8
// keys u16). Input, Frame: horizon_ms u64, events. Digest: second u32,
// hash u64. Notice: text. End: ms u64, reason.
// Besides the limits, a reader refuses text that is not printable ASCII
// (every text field is printed, or written into a line of a replay or of
// players.cfg), a watcher with players, a Start for machine 0, one for a
// card there is no model of and one that gives a game's file twice.
#include "host/net/messages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <type_traits>

#include "host/common/printable.h"
#include "host/common/sound_setup.h"

namespace net {

namespace {

// 11 bytes: magic, version, type and body length. encode() finds the length field by counting back
// from this.
constexpr std::size_t header_bytes = 4 + 2 + 1 + 4;
// 10 bytes. Reader::count() uses it to refuse a count the data cannot hold before room is made:
// 100 events need at least 1000 bytes left.
constexpr std::size_t key_event_least = 8 + 1 + 1; // ms, length, one byte

// Appends fields to a buffer it does not own, which must outlive it. Sizes and counts are cast to
// the width of their field without a check, so a message has to be within the limits before it
// gets here.
class Writer {
  public:
    explicit Writer(std::vector<uint8_t> &out) : out_(out) {}
    // The type of the argument sets the width on the wire, which is why callers cast. Shifting
    // makes the bytes the same on any processor: the u16 0x1234 goes out as 34 12.
    template <typename T> void number(T v) {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out_.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
    }
    void flag(bool v) { number<uint8_t>(v); }
    void text(const std::string &s) {
        number(static_cast<uint16_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    void events(const std::vector<KeyEvent> &events) {
        number(static_cast<uint16_t>(events.size()));
        for (const KeyEvent &e : events) {
            number(e.ms);
            number(static_cast<uint8_t>(e.bytes.size()));
            out_.insert(out_.end(), e.bytes.begin(), e.bytes.end());
        }
    }
    void body(const Hello &m) {
        text(m.release);
        flag(m.watcher);
        number(static_cast<uint8_t>(m.players.size()));
        for (const std::string &p : m.players) text(p);
    }
    void body(const Refuse &m) { text(m.reason); }
    void body(const Lobby &m) {
        number(static_cast<uint8_t>(m.seats.size()));
        for (const std::string &s : m.seats) text(s);
        number(m.watchers);
    }
    // The length takes four bytes here, as contents may pass the 65535 that the length of a text
    // can express.
    void file(const std::string &name, const std::string &contents) {
        text(name);
        number(static_cast<uint32_t>(contents.size()));
        out_.insert(out_.end(), contents.begin(), contents.end());
    }
    // Nothing on the wire names a field, so the order and widths here must match Reader's
    // body(Start &) exactly; a change in one needs the same change in the other.
    void body(const Start &m) {
        const common::GameStart &g = m.game;
        number(m.machine);
        number(g.seed);
        text(g.card.value_or(""));
        flag(g.blaster.has_value());
        if (g.blaster) text(*g.blaster);
        flag(g.nosound);
        flag(g.nomusic);
        number(static_cast<uint8_t>(g.keyboard));
        flag(g.titlekey.has_value());
        if (g.titlekey) number(*g.titlekey);
        flag(g.end_ms.has_value());
        // Goes as whole milliseconds; the reader turns it back into a double.
        if (g.end_ms) number(static_cast<uint64_t>(*g.end_ms));
        number(m.delay_ms);
        // One count covers both lists, so their sum has to fit in a byte. The reader tells game
        // files from tunes by name, not by position.
        number(static_cast<uint8_t>(g.files.size() + m.tunes.size()));
        for (const auto &[name, contents] : g.files) file(name, contents);
        for (const auto &[name, contents] : m.tunes) file(name, contents);
        number(static_cast<uint8_t>(m.seats.size()));
        for (const Seat &s : m.seats) {
            number(s.slot);
            for (uint16_t k : s.keys) number(k);
        }
    }
    void body(const Input &m) {
        number(m.horizon_ms);
        events(m.events);
    }
    void body(const Frame &m) {
        number(m.horizon_ms);
        events(m.events);
    }
    void body(const Digest &m) {
        number(m.second);
        number(m.hash);
    }
    void body(const Notice &m) { text(m.text); }
    void body(const End &m) {
        number(m.ms);
        text(m.reason);
    }

  private:
    std::vector<uint8_t> &out_;
};

// Reads fields in order; the first failure is kept as the error and every
// read after it fails too.
class Reader {
  public:
    // Keeps a pointer into the caller's data and copies nothing here, so the data must outlive the
    // reader.
    Reader(const uint8_t *data, std::size_t size) : at_(data), left_(size) {}
    std::size_t left() const { return left_; }
    const std::string &error() const { return error_; }

    // Returns false so that a check can report and leave in one statement. Later failures do not
    // overwrite the first, which names the real cause.
    bool fail(const std::string &why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    // On failure `out` keeps its old value and nothing is consumed. The value is gathered in 64
    // bits so that the shifts work for each width up to eight bytes.
    template <typename T> bool number(T &out, const char *what) {
        if (!error_.empty()) return false;
        if (left_ < sizeof(T)) return fail(std::string(what) + " cut short");
        uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(at_[i]) << (8 * i);
        out = static_cast<T>(v);
        skip(sizeof(T));
        return true;
    }
    bool flag(bool &out, const char *what) {
        uint8_t v = 0;
        if (!number(v, what)) return false;
        if (v > 1) return fail(std::string(what) + " neither 0 nor 1");
        out = v == 1;
        return true;
    }
    template <typename T> bool optional(std::optional<T> &out, const char *what) {
        bool present = false;
        if (!flag(present, what)) return false;
        if (!present) return true;
        // The value is made first so that number() has something to write into; if that read
        // fails, the optional is left holding a zero, but the whole message is refused anyway.
        out.emplace();
        return number(*out, what);
    }
    // `size` bytes that the data holds, as characters or bytes.
    template <typename Bytes> bool bytes(Bytes &out, std::size_t size, const char *what) {
        if (!error_.empty()) return false;
        // Compared with what is left before anything is copied, so a false size neither reads past
        // the end nor makes room for bytes that are not there.
        if (size > left_) return fail(std::string(what) + " cut short");
        out.assign(at_, at_ + size);
        skip(size);
        return true;
    }
    bool text(std::string &out, std::size_t most, const char *what) {
        uint16_t size = 0;
        if (!number(size, what)) return false;
        // The limit comes before the copy, the check of the characters after it. The message shows
        // the text escaped, because it is refused for holding characters that cannot be printed.
        if (size > most) return fail(std::string(what) + " longer than " + std::to_string(most));
        if (!bytes(out, size, what)) return false;
        if (!common::printable_ascii(out))
            return fail(std::string(what) + " '" + common::printable(out) + "' not printable");
        return true;
    }
    // A count of at most `most` items, each at least `least` bytes long,
    // that the rest of the data can hold.
    template <typename T>
    bool count(std::size_t &out, std::size_t most, std::size_t least, const char *what) {
        T n = 0;
        if (!number(n, what)) return false;
        if (n > most) return fail(std::string("more than ") + std::to_string(most) + " " + what);
        // The product is worked out in size_t, so even 65535 items of 10 bytes do not overflow.
        // Passing only shows that the items could fit; each is still checked as it is read.
        if (n * least > left_) return fail(std::string(what) + " cut short");
        out = n;
        return true;
    }
    bool texts(std::vector<std::string> &out, std::size_t most, std::size_t longest,
               const char *what) {
        std::size_t n = 0;
        // The least size is 2, because even an empty text takes the two bytes of its length.
        if (!count<uint8_t>(n, most, 2, what)) return false;
        out.resize(n);
        for (std::string &s : out)
            if (!text(s, longest, what)) return false;
        return true;
    }
    bool events(std::vector<KeyEvent> &out) {
        std::size_t n = 0;
        if (!count<uint16_t>(n, max_events, key_event_least, "key events")) return false;
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            KeyEvent &e = out[i];
            uint8_t size = 0;
            if (!number(e.ms, "key event") || !number(size, "key event")) return false;
            if (size == 0 || size > max_event_bytes)
                return fail("a key event of " + std::to_string(size) + " bytes");
            if (!bytes(e.bytes, size, "key event")) return false;
            // Equal times are allowed, so keys of the same millisecond keep their order. This
            // covers one message only; the order from one frame to the next is for FrameCheck.
            if (i > 0 && e.ms < out[i - 1].ms) return fail("key events out of order");
        }
        return true;
    }

    bool body(Hello &m) {
        if (!text(m.release, max_text_bytes, "release") || !flag(m.watcher, "watcher") ||
            !texts(m.players, max_players, max_name_bytes, "players"))
            return false;
        if (m.watcher && !m.players.empty()) return fail("a watcher with players");
        return true;
    }
    bool body(Refuse &m) { return text(m.reason, max_text_bytes, "reason"); }
    bool body(Lobby &m) {
        return texts(m.seats, max_players, max_text_bytes, "seats") &&
               number(m.watchers, "watchers");
    }
    bool body(Start &m) {
        common::GameStart &g = m.game;
        std::string card;
        if (!number(m.machine, "machine") || !number(g.seed, "seed") ||
            !text(card, max_text_bytes, "card"))
            return false;
        // An empty text means no card was named, so it skips the lookup and leaves g.card unset.
        if (!card.empty() && !common::sound_card_named(card))
            return fail("card '" + card + "' unknown");
        if (!card.empty()) g.card = card;
        bool blaster = false;
        if (!flag(blaster, "blaster")) return false;
        if (blaster && !text(g.blaster.emplace(), max_text_bytes, "blaster")) return false;
        uint8_t keyboard = 0;
        std::optional<uint64_t> end_ms;
        if (!flag(g.nosound, "nosound") || !flag(g.nomusic, "nomusic") ||
            !number(keyboard, "keyboard") || !optional(g.titlekey, "titlekey") ||
            !optional(end_ms, "end") || !number(m.delay_ms, "delay"))
            return false;
        if (m.machine == 0) return fail("machine 0");
        // Checked as a plain number before the cast, so the enum gets only 0 or 1.
        if (keyboard > 1) return fail("keyboard " + std::to_string(keyboard));
        g.keyboard = static_cast<pc::KeyRepeat>(keyboard);
        if (end_ms && *end_ms > max_end_ms) return fail("end " + std::to_string(*end_ms));
        if (end_ms) g.end_ms = static_cast<double>(*end_ms);
        std::size_t n = 0;
        // The least size is 6: the length of an empty name, 2 bytes, and that of empty contents,
        // 4.
        if (!count<uint8_t>(n, max_files, 2 + 4, "files")) return false;
        for (std::size_t i = 0; i < n; ++i) {
            std::string name, contents;
            uint32_t size = 0;
            if (!text(name, max_file_name_bytes, "file name")) return false;
            // Refused before the contents are read: a drive as in C:\X fails on the colon, and a
            // step up as in ..\X on its empty base name.
            if (!relative_dos_name(name)) return fail("file name '" + name + "'");
            if (!number(size, "file")) return false;
            // Tested apart from what is left, so a file over the limit is refused even when all
            // its bytes are here.
            if (size > max_file_bytes) return fail("file '" + name + "' too long");
            if (!bytes(contents, size, "file")) return false;
            if (!common::is_game_file(name)) {
                m.tunes.emplace_back(std::move(name), std::move(contents));
                continue;
            }
            if (g.files.contains(name)) return fail(name + " given twice");
            g.files[name] = std::move(contents);
        }
        // 17 bytes with the eight keys: one for the slot and two for each key. It follows the size
        // of Seat's array, so the count check keeps up if that changes.
        constexpr std::size_t seat_bytes = 1 + 2 * std::tuple_size_v<decltype(Seat::keys)>;
        if (!count<uint8_t>(n, max_players, seat_bytes, "seats")) return false;
        m.seats.resize(n);
        for (Seat &s : m.seats) {
            if (!number(s.slot, "seat")) return false;
            if (s.slot > 3) return fail("seat slot " + std::to_string(s.slot));
            for (uint16_t &k : s.keys)
                if (!number(k, "seat")) return false;
        }
        return true;
    }
    bool body(Input &m) { return number(m.horizon_ms, "horizon") && events(m.events); }
    bool body(Frame &m) { return number(m.horizon_ms, "horizon") && events(m.events); }
    bool body(Digest &m) { return number(m.second, "second") && number(m.hash, "hash"); }
    bool body(Notice &m) { return text(m.text, max_text_bytes, "notice"); }
    bool body(End &m) { return number(m.ms, "end") && text(m.reason, max_text_bytes, "reason"); }

  private:
    void skip(std::size_t n) {
        at_ += n;
        left_ -= n;
    }
    const uint8_t *at_;
    std::size_t left_;
    std::string error_;
};

// The Message of variant index `index`, read from the body.
template <std::size_t index = 0> std::optional<Message> read_body(std::size_t type, Reader &in) {
    // Past the last alternative the recursion ends; without this branch the template would ask the
    // variant for a type it does not have.
    if constexpr (index == std::variant_size_v<Message>) {
        return std::nullopt;
    } else {
        // Steps through the alternatives at compile time until the index fits. Wire types
        // therefore follow the order of Message's alternatives: moving one renumbers the messages.
        if (type != index) return read_body<index + 1>(type, in);
        std::variant_alternative_t<index, Message> m;
        if (!in.body(m)) return std::nullopt;
        return Message(std::move(m));
    }
}

} // namespace

std::vector<uint8_t> encode(const Message &message) {
    std::vector<uint8_t> out;
    Writer w(out);
    w.number(magic);
    w.number(protocol_version);
    w.number(static_cast<uint8_t>(message.index() + 1));
    // The body's length is not known yet, so four zero bytes hold its place. Once the body is
    // written they are overwritten at offsets 7 to 10, low byte first.
    w.number(uint32_t{0});
    std::visit([&w](const auto &m) { w.body(m); }, message);
    const uint32_t body = static_cast<uint32_t>(out.size() - header_bytes);
    for (std::size_t i = 0; i < 4; ++i)
        out[header_bytes - 4 + i] = static_cast<uint8_t>(body >> (8 * i));
    return out;
}

// Checks from the outside in: magic, version, type, length, then the fields. `message` is set only
// when all of it holds; otherwise `error` says why.
Decoded decode(const uint8_t *data, std::size_t size) {
    Decoded d;
    Reader in(data, size);
    uint32_t m = 0, body = 0;
    uint16_t version = 0;
    uint8_t type = 0;
    if (!in.number(m, "header") || m != magic) {
        d.error = size < 4 ? "too short for a message" : "not a message of this game";
        return d;
    }
    if (!in.number(version, "header")) {
        d.error = "too short for a message";
        return d;
    }
    // Tested before the type and length are read, since another version may lay out the rest
    // differently. The flag lets the caller tell this case from bytes that are no message at all.
    if (version != protocol_version) {
        d.other_version = true;
        d.error = "the other side speaks protocol " + std::to_string(version) + ", this program " +
                  std::to_string(protocol_version);
        return d;
    }
    if (!in.number(type, "header") || !in.number(body, "header")) {
        d.error = "too short for a message";
        return d;
    }
    if (type == 0 || type > std::variant_size_v<Message>) {
        d.error = "unknown message type " + std::to_string(type);
        return d;
    }
    // The length must match exactly: a cut message and one with something after it are both
    // refused before any field is read.
    if (body != in.left()) {
        d.error = "a body of " + std::to_string(body) + " bytes where " +
                  std::to_string(in.left()) + " are";
        return d;
    }
    // The type was checked to be in range above, so no result here means that a field failed, and
    // the reader has its error.
    std::optional<Message> message = read_body(type - 1, in);
    if (!message) {
        d.error = in.error();
        return d;
    }
    // The length was right but the fields ended early, so the sender's idea of this message
    // differs from ours.
    if (in.left() != 0) {
        d.error = std::to_string(in.left()) + " bytes left over";
        return d;
    }
    d.message = std::move(message);
    return d;
}

// Splits a frame into pieces a reader accepts. With a limit of N, 2N + 5 events give pieces of N,
// N and 5, and exactly N stay in one. A frame without events still gives one piece, which carries
// the horizon.
std::vector<Frame> split_frame(const Frame &frame, uint64_t known_ms) {
    std::vector<Frame> frames;
    auto at = frame.events.begin();
    // The earlier pieces repeat the old horizon: the full one would declare times known whose
    // events are still to come, and FrameCheck would refuse the next piece as keys before what was
    // already sent. Only the last piece moves the horizon.
    for (; frame.events.end() - at > static_cast<std::ptrdiff_t>(max_events); at += max_events)
        frames.push_back({known_ms, {at, at + max_events}});
    frames.push_back({frame.horizon_ms, {at, frame.events.end()}});
    return frames;
}

bool relative_dos_name(const std::string &name) {
    std::size_t parts = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t slash = name.find('\\', at);
        // Each part between backslashes must be a plain name, so a leading, trailing or doubled
        // backslash fails on an empty part. The one added to the depth is the file's own name. For
        // the last part `slash` is npos, and substr() stops at the end.
        if (++parts > max_folder_depth + 1 || !plain_dos_name(name.substr(at, slash - at)))
            return false;
        if (slash == std::string::npos) return true;
        at = slash + 1;
    }
}

bool plain_dos_name(const std::string &name) {
    // Device names are refused too: DOS would open the device, not a file.
    static const char *const devices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                          "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
    auto allowed = [](unsigned char c) {
        // strchr() also finds the terminating zero, so a zero byte would pass as allowed without
        // the test before it.
        return std::isalnum(c) || (c != 0 && std::strchr("_-!#$%&'()@^{}~", c) != nullptr);
    };
    // Splits at the first dot; a second one lands in the extension and fails there, as a dot is
    // not an allowed character: A.B.C is refused.
    const std::size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    // A dot with nothing after it is refused, so "README" passes but "README." does not.
    if (dot != std::string::npos && ext.empty()) return false;
    if (!std::all_of(base.begin(), base.end(), allowed) ||
        !std::all_of(ext.begin(), ext.end(), allowed))
        return false;
    // Only the base is compared, in capitals, so "con.txt" is refused just as "CON" is.
    std::string upper = base;
    for (char &c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::none_of(std::begin(devices), std::end(devices),
                        [&upper](const char *d) { return upper == d; });
}

} // namespace net
