// The sound hardware of a run: the card in the virtual PC and the BLASTER
// variable the program finds, from --sound-card and the user's BLASTER.
#pragma once

#include <optional>
#include <string>

#include "pc/machine.h"

namespace common {

// What the program's environment holds when the user sets no BLASTER.
constexpr char default_blaster[] = "A220 I5 D1 T6";

// The card a --sound-card name stands for (none, sb1, sb2, sbpro, sb16,
// "" for the default sb16); nothing for an unknown name.
std::optional<pc::SoundCard> sound_card_named(const std::string &name);

// The --sound-card name of a card's model ("none" for no card).
std::string sound_card_name(const pc::SoundCard &card);

// `card` with the base port (A, hexadecimal), IRQ (I) and DMA channel (D)
// of a BLASTER value: each letter's first occurrence, in either case,
// followed by a number. A field that cannot be read or that no card could
// be set to leaves its setting alone.
pc::SoundCard card_from_blaster(const std::string &blaster, pc::SoundCard card);

// After pc::reset(): the user's BLASTER (null: none), or the default, in
// the program's environment and the card configured from it.
void set_up_sound(const pc::SoundCard &card, const char *user_blaster);

} // namespace common
