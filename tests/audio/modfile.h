// A small MOD writer for fixtures: one sample, pattern or note at a time.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace modfile {

struct Sample {
    std::vector<int8_t> data; // length = data.size(), even
    int finetune = 0;         // -8..7
    int volume = 64;
    int loopstart = 0;        // bytes
    int looplen = 0;          // bytes
    uint16_t lengthwords = 0; // stored length when not data.size() / 2
};

struct Module {
    std::string title = "fixture";
    std::string sig = "M.K."; // empty: a 15-sample module
    std::vector<Sample> samples;
    std::vector<uint8_t> order{0};
    int positions = -1; // stored song length; -1: order.size()
    std::vector<std::array<uint8_t, 1024>> patterns{std::array<uint8_t, 1024>{}};

    int samplecount() const { return sig.empty() ? 15 : 31; }

    void note(int pattern, int row, int channel, int sample, int period, int effect = 0,
              int param = 0) {
        while (static_cast<int>(patterns.size()) <= pattern) patterns.push_back({});
        uint8_t *b = &patterns[pattern][row * 16 + channel * 4];
        b[0] = static_cast<uint8_t>((sample & 0xF0) | (period >> 8 & 0x0F));
        b[1] = static_cast<uint8_t>(period & 0xFF);
        b[2] = static_cast<uint8_t>((sample & 0x0F) << 4 | (effect & 0x0F));
        b[3] = static_cast<uint8_t>(param);
    }

    std::string bytes() const {
        std::string out = title;
        out.resize(20, '\0');
        auto word = [&](int v) {
            out += static_cast<char>(v >> 8 & 0xFF);
            out += static_cast<char>(v & 0xFF);
        };
        for (int i = 0; i < samplecount(); i++) {
            Sample s = i < static_cast<int>(samples.size()) ? samples[i] : Sample{};
            std::string name = "sample " + std::to_string(i + 1);
            name.resize(22, '\0');
            out += name;
            word(s.lengthwords ? s.lengthwords : static_cast<int>(s.data.size() / 2));
            out += static_cast<char>(s.finetune & 0x0F);
            out += static_cast<char>(s.volume);
            word(s.loopstart / 2);
            word(s.looplen / 2);
        }
        out += static_cast<char>(positions < 0 ? order.size() : positions);
        out += static_cast<char>(127);
        std::string table(128, '\0');
        for (size_t i = 0; i < order.size() && i < 128; i++) table[i] = static_cast<char>(order[i]);
        out += table;
        out += sig;
        for (const auto &p : patterns)
            out.append(reinterpret_cast<const char *>(p.data()), p.size());
        for (const Sample &s : samples)
            out.append(reinterpret_cast<const char *>(s.data.data()), s.data.size());
        return out;
    }
};

// Writes a file under the temporary folder, its name prefixed with the
// running test's, so that tests running side by side do not share files.
inline std::string save(const std::string &bytes, const std::string &name) {
    const auto *test = testing::UnitTest::GetInstance()->current_test_info();
    std::string path =
        testing::TempDir() + test->test_suite_name() + "." + test->name() + "." + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

} // namespace modfile
