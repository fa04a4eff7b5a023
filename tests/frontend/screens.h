// Screens driven by keys: a scratch folder holding the shipped data files,
// the game started up as the program does it, and keys typed at their
// virtual times through the headless host.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/playgame.h"
#include "engine/records.h"
#include "frontend/config.h"
#include "frontend/egg.h"
#include "frontend/hiscore.h"
#include "frontend/menu.h"
#include "frontend/roster.h"
#include "frontend/setup.h"
#include "host/headless/headless.h"
#include "io/kbd.h"
#include "kit/pcx.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "scratchdir.h"

namespace screens {

inline std::filesystem::path datadir() {
    return TUMBLOX_DATA_DIR;
}

// The shipped configuration with the tunes it names, as a game finds them.
inline void copyshippedconfig() {
    std::filesystem::copy_file(datadir() / "tumblox.cfg", "tumblox.cfg");
    std::filesystem::copy(datadir() / "tunes", "tunes");
}

// Key names as in key scripts; "+x" is x with the left shift held, and
// "~N" waits N ms before the next key.
inline std::string script(const std::vector<std::string> &keys, uint64_t gap = 120) {
    std::string text;
    uint64_t t = 100;
    for (const std::string &k : keys) {
        if (k[0] == '~') {
            t += std::stoul(k.substr(1));
        } else if (k[0] == '+' && k.size() > 1) {
            text += std::to_string(t) + " press LShift\n" + std::to_string(t + 10) + " tap " +
                    k.substr(1) + "\n" + std::to_string(t + 80) + " release LShift\n";
        } else {
            text += std::to_string(t) + " tap " + k + "\n";
        }
        t += gap;
    }
    return text;
}

inline pcx::Image readpcx(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    pcx::Image image;
    EXPECT_TRUE(pcx::decode(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), image))
        << name;
    return image;
}

// FNV-1a over the screen's pixels and the DAC palette.
inline uint64_t screenhash() {
    pc::Framebuffer fb = pc::vga_framebuffer();
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (std::size_t i = 0; i < static_cast<std::size_t>(fb.width) * fb.height; i++)
        add(fb.pixels[i]);
    for (int i = 0; i < 768; i++) add(pc::vga_dac()[i]);
    return h;
}

// Writes the screen as a PCX file into the folder named by TUMBLOX_GOLDEN,
// when it is set (to redraw the pictures under docs/).
inline void savegolden(const std::string &name) {
    const char *dir = std::getenv("TUMBLOX_GOLDEN");
    if (!dir) return;
    pc::Framebuffer fb = pc::vga_framebuffer();
    pcx::Image image;
    image.width = fb.width;
    image.height = fb.height;
    image.pixels.assign(fb.pixels, fb.pixels + static_cast<std::size_t>(fb.width) * fb.height);
    for (int i = 0; i < 768; i++)
        image.palette[i] = static_cast<uint8_t>(pc::vga_dac()[i] << 2 | pc::vga_dac()[i] >> 4);
    std::vector<uint8_t> bytes = pcx::encode(image);
    std::string path = std::string(dir) + "/" + name + ".pcx";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class Screens : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        for (const char *f : {"title.pcx", "res800.pcx", "tumblox.fon"})
            std::filesystem::copy_file(datadir() / f, f);
        pc::reset();
        resetrecords();
        resetconfig();
        resetmenu();
        resetegg();
        resetkbd();
    }
    void TearDown() override {
        host_.reset();
        pc::cancel(giveup_);
        freeplayers();
        freepictures();
        ScratchDir::TearDown();
    }

    // The start-up of the program, its key wait answered.
    void startgame() {
        host_ = std::make_unique<headless::Host>(common::parse_script("0 tap Enter\n"));
        setup();
        host_.reset();
    }

    // Runs a screen while the keys are typed; false when it is still
    // waiting five virtual seconds after the last key.
    bool drive(const std::vector<std::string> &keys, const std::function<void()> &screen) {
        common::Script s = common::parse_script(script(keys));
        EXPECT_EQ(s.error, "");
        uint64_t last = s.events.empty() ? 0 : s.events.back().ms;
        host_ = std::make_unique<headless::Host>(std::move(s));
        giveup_ =
            pc::schedule(pc::now() + (last + 5000) * pc::pit_hz / 1000, [] { throw pc::Exit{-1}; });
        try {
            screen();
        } catch (const pc::Exit &) {
            return false;
        }
        pc::cancel(giveup_);
        host_.reset();
        return true;
    }

  private:
    pc::EventId giveup_; // five virtual seconds after the last key
    std::unique_ptr<headless::Host> host_;
};

} // namespace screens
