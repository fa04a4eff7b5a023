// The messages of network play: every kind reads back as written, at its
// limits too; what a reader refuses and why; plain DOS names.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/net/messages.h"

namespace {

using namespace net;

// Times go up by 7 after every third event, so five events fall at 0, 0, 0, 7 and 7: equal times
// are covered and the order a reader insists on is kept. Each event's bytes repeat its index
// modulo 256, so a lost event shows up in a comparison.
std::vector<KeyEvent> events(std::size_t count, std::size_t size) {
    std::vector<KeyEvent> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({i / 3 * 7, std::vector<uint8_t>(size, static_cast<uint8_t>(i))});
    return out;
}

// The refusal tests take this as their base and spoil one part at a time, so every value here must
// stay acceptable to decode. end_ms needs more than 32 bits, so a narrowed field would show.
Start full_start() {
    Start s;
    s.machine = 2;
    s.game.seed = 0xDEADBEEF;
    s.game.card = "sb16";
    s.game.blaster = "A220 I5 D1 H5 T6";
    s.game.nosound = true;
    s.game.keyboard = pc::KeyRepeat::Game;
    s.game.titlekey = 0x1C;
    s.game.end_ms = 0x123456789AB;
    s.delay_ms = 120;
    s.game.files = {{"players.cfg", "PLAYER 0\n"}, {"tumblox.cfg", "volume=5\n"}};
    // The explicit length 3 keeps the leading zero byte, at which a plain literal would end and
    // leave the file empty.
    s.tunes = {{"TUMBLOX.CFG", "volume=5\n"}, {"tune.mod", std::string("\0\xff\x01", 3)}};
    s.seats = {{0, {1, 2, 3, 4, 5, 6, 7, 8}}, {3, {0xFFFF, 0, 0, 0, 0, 0, 0, 9}}};
    return s;
}

// Every kind, plain and at its limits.
std::vector<Message> samples() {
    Start most = full_start();
    most.game.card = "sbpro";
    most.game.blaster = std::string(max_text_bytes, 'b');
    most.game.nomusic = true;
    most.machine = 255;
    most.game.titlekey = 0xFFFF;
    most.game.end_ms = static_cast<double>(max_end_ms);
    // Files and tunes count towards one limit, so game.files is emptied to let tunes alone reach
    // max_files.
    most.game.files.clear();
    most.tunes.clear();
    for (std::size_t i = 0; i < max_files; ++i)
        most.tunes.emplace_back("F" + std::to_string(i) + ".BIN", std::string(i, 'x'));
    most.tunes.back().second = std::string(max_file_bytes, '\x5A');
    // The seats all name slot 3, the highest; a repeated slot is not refused by the reader.
    most.seats.assign(max_players, Seat{3, {}});
    Start first_machine;
    first_machine.machine = 1;
    // Each kind needs an entry here, or the count of kinds in EveryKindReadsBackAsWritten falls
    // short of the variant's size. The first Frame holds an event far beyond its horizon of 250,
    // which a reader accepts.
    return {
        Hello{"1.0.0", false, {"Ann", "Bo"}},
        Hello{"", true, {}},
        Hello{std::string(max_text_bytes, 'v'), false,
              std::vector<std::string>(max_players, std::string(max_name_bytes, 'n'))},
        Refuse{"the game is full"},
        Refuse{std::string(max_text_bytes, 'r')},
        Lobby{{"1 Ann", "2 Bo (joining)"}, 3},
        Lobby{std::vector<std::string>(max_players, std::string(max_text_bytes, 'l')), 0xFFFF},
        Lobby{},
        first_machine,
        full_start(),
        most,
        Input{1000, events(5, 2)},
        Input{},
        Input{~0ull, events(max_events, max_event_bytes)},
        Frame{250, {{0, {0x1C}}, {0, {0x9C}}, {~0ull, {0xE0, 0x48}}}},
        Frame{~0ull, events(max_events, max_event_bytes)},
        Digest{61, 0x0123456789ABCDEFull},
        Notice{"Bo left"},
        Notice{std::string(max_text_bytes, 't')},
        End{90000, ""},
        End{0, std::string(max_text_bytes, 'e')},
    };
}

TEST(NetMessages, EveryKindReadsBackAsWritten) {
    std::set<std::size_t> kinds;
    for (const Message &m : samples()) {
        kinds.insert(m.index());
        const std::vector<uint8_t> bytes = encode(m);
        const Decoded d = decode(bytes.data(), bytes.size());
        ASSERT_TRUE(d.message) << "kind " << m.index() << ": " << d.error;
        EXPECT_EQ(*d.message, m) << "kind " << m.index();
        EXPECT_TRUE(d.error.empty());
        EXPECT_FALSE(d.other_version);
    }
    EXPECT_EQ(kinds.size(), std::variant_size_v<Message>);
}

TEST(NetMessages, EveryCutShortMessageIsRefused) {
    for (const Message &m : samples()) {
        const std::vector<uint8_t> bytes = encode(m);
        if (bytes.size() > 4096) continue; // the long ones cut like the short
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            const Decoded d = decode(bytes.data(), size);
            ASSERT_FALSE(d.message) << "kind " << m.index() << " cut at " << size;
            EXPECT_FALSE(d.error.empty());
        }
    }
}

using Bytes = std::vector<uint8_t>;

// Writes in place, low byte first: 0x01020304 becomes 04 03 02 01. The four bytes must already
// exist, since nothing is grown.
void put32(Bytes &b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The encoding of `m`, changed by `change`.
Bytes altered(const Message &m, const std::function<void(Bytes &)> &change) {
    Bytes b = encode(m);
    // encode has written the header by now, so a change that adds or removes bytes leaves the old
    // length standing unless it corrects that too.
    change(b);
    return b;
}

struct Refusal {
    const char *what;
    Bytes bytes;
    const char *reason; // a part of the error text
};

// encode must write these values as given, since the refusals wanted are decode's. Sizes and
// counts over a limit exceed it by one, while samples() sits on the limits, so together they pin
// each one down.
std::vector<Refusal> refusals() {
    const Message hello = Hello{"1.0", false, {"Ann"}};
    // The header is 11 bytes: magic at 0 to 3, version at 4 and 5, type at 6 and a four-byte
    // length at 7 to 10, low byte first. The body offsets below count from here.
    const std::size_t body = 11;
    Start bad_name = full_start();
    bad_name.tunes[0].first = "A/B";
    Start long_name = full_start();
    long_name.tunes[0].first = std::string(max_file_name_bytes + 1, 'A');
    Start long_file = full_start();
    long_file.tunes[0].second.assign(max_file_bytes + 1, 'x');
    Start many_files = full_start();
    // With two files from full_start and a limit of 16, this makes 16 + 1 - 2 = 15 tunes, 17 files
    // in all. They share one name, yet the reason expected is the count, so that has to be checked
    // first.
    many_files.tunes.assign(max_files + 1 - many_files.game.files.size(), {"A.B", ""});
    Start twice = full_start();
    // The first players.cfg sits in game.files, so names have to be compared across both lists.
    twice.tunes.push_back({"players.cfg", "PLAYER 1\n"});
    Start late = full_start();
    // The limit is 2^53, 9007199254740992, and a double cannot hold the next whole number: adding
    // 1 would round back to the limit and be accepted. Adding 2 gives 9007199254740994, the
    // smallest value over it.
    late.game.end_ms = static_cast<double>(max_end_ms + 2);
    Start many_seats = full_start();
    many_seats.seats.assign(max_players + 1, Seat{});
    Start slot = full_start();
    slot.seats[1].slot = 4;
    Start keyboard = full_start();
    keyboard.game.keyboard = static_cast<pc::KeyRepeat>(2);
    Start machine = full_start();
    machine.machine = 0;
    Start card = full_start();
    card.game.card = std::string(max_text_bytes + 1, 'c');
    Start blaster = full_start();
    blaster.game.blaster = std::string(max_text_bytes + 1, 'b');
    Start unknown_card = full_start();
    unknown_card.game.card = "gus";
    Input backwards{10, {{5, {1}}, {4, {2}}}};
    Frame empty_event{10, {{5, {}}, {6, {1, 2}}}};
    Frame long_event{10, {{5, Bytes(max_event_bytes + 1, 1)}}};
    // Offsets follow the fields: the release 1.0 takes 2 length bytes and 3 characters, so the
    // watcher byte is at body + 5, and with an empty release the players count comes at body + 3.
    // In the empty Frame, 0x10 in the count's second byte after the 8-byte horizon means 0x1000 =
    // 4096 events, exactly the limit, so the missing data is what gets refused.
    return {
        {"wrong magic", altered(hello, [](Bytes &b) { b[0] ^= 1; }), "not a message"},
        {"unknown type 0", altered(hello, [](Bytes &b) { b[6] = 0; }), "type 0"},
        {"unknown type 10", altered(hello, [](Bytes &b) { b[6] = 10; }), "type 10"},
        {"another kind's body", altered(hello, [](Bytes &b) { b[6] = 8; }), "left over"},
        {"length one more", altered(hello, [](Bytes &b) { ++b[7]; }), "a body of"},
        {"length one less", altered(hello, [](Bytes &b) { --b[7]; }), "a body of"},
        {"length huge", altered(hello, [](Bytes &b) { put32(b, 7, 0xFFFFFFFF); }), "a body of"},
        {"byte after the length", altered(hello, [](Bytes &b) { b.push_back(0); }), "a body of"},
        {"byte left over",
         altered(hello,
                 [](Bytes &b) {
                     b.push_back(0);
                     // Raising the length's low byte makes it agree with the size, so the refusal
                     // comes from a byte in the body that no field used. It cannot carry, as this
                     // body is far shorter than 255 bytes.
                     ++b[7];
                 }),
         "left over"},
        {"watcher neither 0 nor 1", altered(hello, [](Bytes &b) { b[body + 2 + 3] = 2; }),
         "watcher"},
        {"release too long", encode(Hello{std::string(max_text_bytes + 1, 'v'), false, {}}),
         "release longer"},
        {"name too long", encode(Hello{"", false, {std::string(max_name_bytes + 1, 'n')}}),
         "players longer"},
        {"too many players",
         encode(Hello{"", false, std::vector<std::string>(max_players + 1, "p")}),
         "more than 4 players"},
        {"a watcher with players", encode(Hello{"", true, {"Ann"}}), "watcher with"},
        {"players count beyond the data",
         altered(Hello{"", false, {}}, [](Bytes &b) { b[body + 3] = 3; }), "players cut short"},
        {"reason too long", encode(Refuse{std::string(max_text_bytes + 1, 'r')}), "reason"},
        {"too many lobby lines", encode(Lobby{std::vector<std::string>(max_players + 1, "x"), 0}),
         "more than 4 seats"},
        {"lobby line too long", encode(Lobby{{std::string(max_text_bytes + 1, 'l')}, 0}),
         "seats longer"},
        {"file name not plain", encode(bad_name), "file name 'A/B'"},
        {"file name too long", encode(long_name), "file name longer"},
        {"file too long", encode(long_file), "too long"},
        {"too many files", encode(many_files), "more than 16 files"},
        {"a game's file twice", encode(twice), "players.cfg given twice"},
        {"an end beyond a replay's", encode(late), "end 9007199254740994"},
        {"too many seats", encode(many_seats), "more than 4 seats"},
        {"seat slot 4", encode(slot), "slot 4"},
        {"keyboard 2", encode(keyboard), "keyboard 2"},
        {"machine 0", encode(machine), "machine 0"},
        {"card too long", encode(card), "card longer"},
        {"blaster too long", encode(blaster), "blaster longer"},
        {"too many events", encode(Input{0, events(max_events + 1, 1)}), "more than 4096"},
        {"event count beyond the data", altered(Frame{}, [](Bytes &b) { b[body + 8 + 1] = 0x10; }),
         "key events cut short"},
        {"events out of order", encode(backwards), "out of order"},
        {"an empty event", encode(empty_event), "0 bytes"},
        {"an event too long", encode(long_event), "65 bytes"},
        {"notice too long", encode(Notice{std::string(max_text_bytes + 1, 't')}), "notice"},
        {"end reason too long", encode(End{1, std::string(max_text_bytes + 1, 'e')}), "reason"},
        {"a card there is no model of", encode(unknown_card), "card 'gus' unknown"},
    };
}

TEST(NetMessages, MalformedMessagesAreRefusedWithTheirReason) {
    for (const Refusal &r : refusals()) {
        const Decoded d = decode(r.bytes.data(), r.bytes.size());
        EXPECT_FALSE(d.message) << r.what;
        EXPECT_NE(d.error.find(r.reason), std::string::npos) << r.what << ": " << d.error;
        EXPECT_FALSE(d.other_version) << r.what;
    }
}

// Every text is printed or written into a line of a file: a control
// character, a line break or a byte beyond ASCII in any of them is refused,
// and the reason shows it escaped.
TEST(NetMessages, TextThatIsNotPrintableIsRefused) {
    // The name must be the word with which decode opens its error for that field; reason stands
    // twice, for Refuse and for End. Each builder keeps the other fields valid.
    const std::vector<std::pair<const char *, std::function<Message(const std::string &)>>> fields =
        {
            {"release",
             [](const std::string &t) {
                 return Hello{t, false, {"Ann"}};
             }},
            {"players",
             [](const std::string &t) {
                 return Hello{"1.0", false, {"Ann", t}};
             }},
            {"reason", [](const std::string &t) { return Refuse{t}; }},
            {"seats",
             [](const std::string &t) {
                 return Lobby{{"1  Ann", t}, 0};
             }},
            {"card",
             [](const std::string &t) {
                 Start s = full_start();
                 s.game.card = t;
                 return s;
             }},
            {"blaster",
             [](const std::string &t) {
                 Start s = full_start();
                 s.game.blaster = t;
                 return s;
             }},
            {"notice", [](const std::string &t) { return Notice{t}; }},
            {"reason",
             [](const std::string &t) {
                 return End{5, t};
             }},
        };
    // Pairs of raw text and how the error shows it: each unprintable byte becomes \x and two hex
    // digits, the rest stays. A two-byte UTF-8 letter therefore gives two escapes, c3 and bc.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"A220\nI5", "A220\\x0aI5"},
        {"sb16\r", "sb16\\x0d"},
        {"\x1b[2J", "\\x1b[2J"},
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"J\xc3\xbcrgen", "J\\xc3\\xbcrgen"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"del\x7f", "del\\x7f"},
    };
    for (const auto &[field, message] : fields)
        for (const auto &[text, shown] : texts) {
            const Bytes b = encode(message(text));
            const Decoded d = decode(b.data(), b.size());
            EXPECT_FALSE(d.message) << field << " " << shown;
            // The whole error is compared, as in card 'sb16\x0d' not printable; for a card this
            // also means that the text check comes before the lookup of known models.
            EXPECT_EQ(d.error, std::string(field) + " '" + shown + "' not printable");
        }
    // Printable ASCII reads back, a space to a tilde.
    std::string all;
    // These 95 characters, 0x20 to 0x7E, must fit in max_text_bytes. The loop ends with c at 0x7F,
    // still within a signed char.
    for (char c = ' '; c <= '~'; ++c) all += c;
    const Bytes b = encode(Notice{all});
    const Decoded d = decode(b.data(), b.size());
    ASSERT_TRUE(d.message) << d.error;
    EXPECT_EQ(std::get<Notice>(*d.message).text, all);
}

TEST(NetMessages, AnotherProtocolVersionIsNamed) {
    // The values surround the valid 1; 0xFFFF needs both version bytes to be read, as one alone
    // would give 255.
    for (uint16_t version : {0, 2, 0xFFFF}) {
        Bytes b = encode(Digest{1, 2});
        b[4] = static_cast<uint8_t>(version);
        b[5] = static_cast<uint8_t>(version >> 8);
        // Only the magic and the version need be there to tell.
        for (std::size_t size : {b.size(), std::size_t{6}}) {
            const Decoded d = decode(b.data(), size);
            EXPECT_FALSE(d.message);
            EXPECT_TRUE(d.other_version);
            EXPECT_EQ(d.error, "the other side speaks protocol " + std::to_string(version) +
                                   ", this program 1");
        }
    }
}

TEST(NetMessages, PlainDosNames) {
    for (const char *name : {"A", "tune.mod", "TUMBLOX.CFG", "12345678.123", "a_b-c!#$.%&'",
                             "(x)@^{}~.t", "MiXeD.CaS", "x.y"})
        EXPECT_TRUE(plain_dos_name(name)) << name;
    // Strings rather than plain pointers, so that the name holding a zero byte arrives with all
    // its 3 bytes. Device names are refused in either case, and with an extension too, since DOS
    // would open the device instead of a file.
    for (const std::string &name : std::vector<std::string>{
             "",          ".",    "..",        "a/b",         "a\\b",
             "/x",        "c:x",  "123456789", "123456789.a", "a.1234",
             "a.",        ".a",   "a.b.c",     "a b",         "a*b",
             "a?b",       "a+b",  "a,b",       "a;b",         "a=b",
             "a[b]",      "a\"b", "a|b",       "a<b",         std::string("a\0b", 3),
             "\xe9t\xe9", "con",  "CON.TXT",   "Nul",         "lpt1",
             "COM3.x",    "../x", "x/.."})
        EXPECT_FALSE(plain_dos_name(name)) << name;
    // Files in the game's folders: plain names joined by backslashes.
    for (const char *name : {"tune.mod", "tunes\\duel.mod", "a\\b\\c\\d.txt"})
        EXPECT_TRUE(relative_dos_name(name)) << name;
    // Four parts pass above and five fail here. A backslash at the start, at the end or doubled
    // leaves an empty part, which is not a plain name.
    for (const char *name : {"a\\b\\c\\d\\e", "..\\x", "\\x", "x\\", "tunes\\..\\x", "c:\\x",
                             "tunes/x.mod", "tunes\\\\x.mod", "ABCDEFGH.TXTX"})
        EXPECT_FALSE(relative_dos_name(name)) << name;
}

TEST(NetMessages, AFrameSplitsIntoFramesReadersTake) {
    for (const std::size_t count :
         {std::size_t{0}, max_events, max_events + 1, 2 * max_events + 1}) {
        const Frame whole{900, events(count, 1)};
        const std::vector<Frame> frames = split_frame(whole, 700);
        // Rounds up: 4097 gives (4097 + 4095) / 4096 = 2 frames and 8193 gives 3. No events still
        // make one frame, as the new horizon has to be told.
        ASSERT_EQ(frames.size(), count == 0 ? 1 : (count + max_events - 1) / max_events) << count;
        std::vector<KeyEvent> joined;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            EXPECT_LE(frames[i].events.size(), max_events) << count;
            // Only the last tells that every event below the new horizon is known.
            EXPECT_EQ(frames[i].horizon_ms, i + 1 < frames.size() ? 700u : 900u) << count;
            joined.insert(joined.end(), frames[i].events.begin(), frames[i].events.end());
        }
        // Joined in order, the pieces must equal the input, so no event is lost, doubled or moved
        // at a seam.
        EXPECT_TRUE(joined == whole.events) << count;
    }
}

} // namespace
