// A small S3M writer for fixtures: header, order list, sample instruments
// and packed patterns, each placed on a 16-byte boundary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace s3mfile {

// Builds S3M files in memory, so that a test describes rows and events instead of bytes. A test
// fills a Module with Instruments and Patterns, mostly through event(), note() and command();
// bytes() then lays everything out as one string, calling packed() for the patterns that are not
// empty. Values go out as given, without range checks, so a test can also write settings that a
// loader has to refuse. A note is one byte with the octave in the high four bits and the semitone
// in the low four: note(5, 11) is 0x5B.
inline uint8_t note(int octave, int semitone) {
    return static_cast<uint8_t>(octave << 4 | semitone);
}

struct Instrument {
    std::vector<uint8_t> data; // as stored: unsigned bytes, 16-bit words, stereo halves
    // A length set here is written as it stands, so a header can claim more samples than data
    // holds.
    int64_t length = -1;       // stored length in samples; -1: from the data and flags
    uint32_t loopbegin = 0, loopend = 0;
    int volume = 64;
    uint8_t flags = 0; // 1 looped, 2 stereo, 4 16-bit
    uint32_t c2spd = 8363;
    uint8_t type = 1; // 1 sample, other kinds are not played
    uint8_t pack = 0;
    bool nodata = false; // memory segment 0
};

struct Event {
    int row, channel;
    // The defaults make an empty cell. Note and instrument are packed as a pair, so an instrument
    // alone still writes 255 as its note.
    int note = 255, instrument = 0, volume = -1, command = 0, info = 0;
};

struct Pattern {
    std::vector<Event> events;
    int rows = 64;      // rows packed; fewer end the data early
    std::string tail;   // bytes after the packed data
    bool empty = false; // pointer 0: no pattern in the file
};

struct Module {
    std::string title = "fixture";
    uint8_t type = 16;
    uint16_t format = 2; // 1 signed samples, 2 unsigned
    int speed = 6, tempo = 125;
    std::vector<uint8_t> channels = std::vector<uint8_t>{0, 1, 2, 3}; // enabled settings, rest 255
    // Takes the place of channels once it is not empty; bytes() then indexes it up to 31 without
    // checking its size.
    std::vector<uint8_t> channelsettings;                             // all 32, when set
    std::vector<uint8_t> order{0};
    std::vector<Instrument> instruments;
    std::vector<Pattern> patterns{Pattern{}};
    bool lengthexcludes = false; // packed lengths without their own two bytes

    // Adds patterns up to the index asked for. The reference points into the pattern's event
    // vector, so the next event added to that pattern may leave it dangling.
    Event &event(int pattern, int row, int channel) {
        while (static_cast<int>(patterns.size()) <= pattern) patterns.push_back({});
        return patterns[pattern].events.emplace_back(Event{row, channel});
    }
    void note(int pattern, int row, int channel, int note, int instrument, int command = 0,
              int info = 0) {
        Event &e = event(pattern, row, channel);
        e.note = note, e.instrument = instrument, e.command = command, e.info = info;
    }
    void command(int pattern, int row, int channel, char command, int info) {
        Event &e = event(pattern, row, channel);
        // Letters count from 1, 'A' being 1 and 'Q' 17, because 0 stands for no command.
        e.command = command - 'A' + 1, e.info = info;
    }

    // Goes through all events once per row, so they may be added in any row order; within a row
    // they keep the order they were added in.
    static std::string packed(const Pattern &p) {
        std::string out;
        for (int row = 0; row < p.rows; row++) {
            for (const Event &e : p.events) {
                if (e.row != row) continue;
                const bool noted = e.note != 255 || e.instrument;
                // The low five bits hold the channel and the high three say which fields follow:
                // channel 3 with note, volume and command gives 0xE3. On channel 0 an event must
                // carry something, since a bare 0 byte ends the row.
                uint8_t what = static_cast<uint8_t>(e.channel);
                if (noted) what |= 0x20;
                if (e.volume >= 0) what |= 0x40;
                if (e.command) what |= 0x80;
                out += static_cast<char>(what);
                if (noted) out += {static_cast<char>(e.note), static_cast<char>(e.instrument)};
                if (e.volume >= 0) out += static_cast<char>(e.volume);
                if (e.command) out += {static_cast<char>(e.command), static_cast<char>(e.info)};
            }
            out += '\0';
        }
        return out;
    }

    // Offsets are kept as indexes into out, not as pointers, because the string moves as it grows.
    // Header fields whose values depend on later data are written as zeros and filled in
    // afterwards.
    std::string bytes() const {
        std::string out(96, '\0');
        auto put16 = [&](size_t at, uint32_t v) {
            out[at] = static_cast<char>(v & 0xFF);
            out[at + 1] = static_cast<char>(v >> 8 & 0xFF);
        };
        auto put32 = [&](size_t at, uint32_t v) {
            put16(at, v & 0xFFFF);
            put16(at + 2, v >> 16);
        };
        // File pointers count units of 16 bytes, so whatever they point to has to start on such a
        // boundary.
        auto align = [&] { out.resize((out.size() + 15) / 16 * 16, '\0'); };
        out.replace(0, title.size(), title);
        out[28] = 0x1A;
        out[29] = static_cast<char>(type);
        put16(32, static_cast<uint32_t>(order.size()));
        put16(34, static_cast<uint32_t>(instruments.size()));
        put16(36, static_cast<uint32_t>(patterns.size()));
        put16(40, 0x1320);
        put16(42, format);
        out.replace(44, 4, "SCRM");
        out[48] = 64;
        out[49] = static_cast<char>(speed);
        out[50] = static_cast<char>(tempo);
        out[51] = static_cast<char>(0xB0);
        for (int i = 0; i < 32; i++) {
            uint8_t setting = i < static_cast<int>(channels.size()) ? channels[i] : 255;
            if (!channelsettings.empty()) setting = channelsettings[i];
            out[64 + i] = static_cast<char>(setting);
        }
        out.append(order.begin(), order.end());
        // The pointer table follows the order list without padding: instruments first, then
        // patterns, two bytes each.
        const size_t pointers = out.size();
        out.append(2 * (instruments.size() + patterns.size()), '\0');
        align();

        std::vector<size_t> headers;
        for (size_t i = 0; i < instruments.size(); i++) {
            headers.push_back(out.size());
            put16(pointers + 2 * i, static_cast<uint32_t>(out.size() / 16));
            // 80 bytes are five whole units of 16, so the next header is aligned without another
            // align().
            out.append(80, '\0');
        }
        for (size_t p = 0; p < patterns.size(); p++) {
            // The skipped pattern's pointer stays 0.
            if (patterns[p].empty) continue;
            put16(pointers + 2 * (instruments.size() + p), static_cast<uint32_t>(out.size() / 16));
            const std::string data = packed(patterns[p]);
            out += {'\0', '\0'};
            // The tail is left out of the stored length: 64 empty rows give 66, or 64 with
            // lengthexcludes.
            put16(out.size() - 2, static_cast<uint32_t>(data.size() + (lengthexcludes ? 0 : 2)));
            out += data + patterns[p].tail;
            align();
        }
        for (size_t i = 0; i < instruments.size(); i++) {
            const Instrument &s = instruments[i];
            const size_t h = headers[i];
            out[h] = static_cast<char>(s.type);
            out.replace(h + 1, 8, "FIXTURE ");
            // Bytes per stored sample: 4 for 16-bit stereo, so 8 bytes of data make a length of 2.
            const int perframe = (s.flags & 2 ? 2 : 1) * (s.flags & 4 ? 2 : 1);
            const auto length = static_cast<uint32_t>(
                s.length >= 0 ? s.length : static_cast<int64_t>(s.data.size() / perframe));
            put32(h + 16, length);
            put32(h + 20, s.loopbegin);
            put32(h + 24, s.loopend);
            out[h + 28] = static_cast<char>(s.volume);
            out[h + 30] = static_cast<char>(s.pack);
            out[h + 31] = static_cast<char>(s.flags);
            put32(h + 32, s.c2spd);
            const std::string name = "instrument " + std::to_string(i + 1);
            out.replace(h + 48, name.size(), name);
            out.replace(h + 76, 4, "SCRS");
            // The header is complete by now, length included; only the data and the pointer to it
            // are missing.
            if (s.nodata || s.type != 1) continue;
            align();
            const size_t at = out.size();
            // The data's position is a 24-bit count of 16-byte units, high byte apart: offset
            // 0x123450 is unit 0x12345, stored as 0x01 and 0x2345.
            out[h + 13] = static_cast<char>(at >> 20);
            put16(h + 14, static_cast<uint32_t>(at >> 4 & 0xFFFF));
            // Nothing is padded after the data, so the last sample written ends exactly with the
            // file.
            out.append(s.data.begin(), s.data.end());
        }
        return out;
    }
};

// An 8-bit sample of `frames` samples, all `value` (signed).
inline Instrument flat(int frames, int value = 64) {
    Instrument s;
    // Stored unsigned, to match the Module's default format 2: the value 64 becomes byte 192.
    s.data.assign(static_cast<size_t>(frames), static_cast<uint8_t>(value + 128));
    return s;
}

} // namespace s3mfile
