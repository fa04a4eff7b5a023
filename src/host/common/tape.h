// Keys typed by a user, fed to the virtual keyboard at whole virtual
// milliseconds and kept as a key script, so that typing the script again
// (KeyPump, same start) feeds every byte at the very same tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/key_pump.h"
#include "host/common/script.h"

namespace common {

class KeyTape {
  public:
    explicit KeyTape(uint64_t start) : pump_(start) {}

    // Bytes the keyboard sends now: fed at the first whole millisecond
    // since the start that is not before now, and recorded with it.
    void type(const uint8_t *bytes, std::size_t count);
    const std::vector<KeyEvent> &events() const { return pump_.events(); }

  private:
    KeyPump pump_;
};

// The script lines of an event: each byte as press or release of its
// scan code, "e0 0xNN" or "e2 0xNN" after a prefix. Bytes no line can
// express (0x00, 0x80, a prefix at the end) are left out.
std::string script_lines(const KeyEvent &event);

} // namespace common
