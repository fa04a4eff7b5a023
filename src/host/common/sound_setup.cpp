/*
 * Translates between --sound-card names, card settings and BLASTER text. One table of models
 * serves both directions, name to card and card to name. set_up_sound puts a single BLASTER string
 * into the program's environment and also reads the card's port, IRQ and DMA from it, so both
 * start from the same text.
 */
#include "host/common/sound_setup.h"

#include <cctype>
#include <cstdlib>

namespace common {
namespace {

// The number after the first `letter` of `text`, or -1.
long field(const std::string &text, char letter, int base) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != letter) continue;
        const char *start = text.c_str() + i + 1;
        char *end = nullptr;
        long value = std::strtol(start, &end, base);
        // The first occurrence of the letter decides: without a number after it the answer is -1,
        // and the search does not go on.
        return end != start && value >= 0 ? value : -1;
    }
    return -1;
}

// The card models by name; "" is the default.
struct Model {
    const char *name;
    uint16_t dsp_version;
};
// The order counts: "sb16" stands before the default entry of the same version, so sound_card_name
// finds the name that can be shown.
constexpr Model models[] = {
    {"sb1", 0x105}, {"sb2", 0x201}, {"sbpro", 0x302}, {"sb16", 0x405}, {"", 0x405}};

} // namespace

std::optional<pc::SoundCard> sound_card_named(const std::string &name) {
    pc::SoundCard card;
    if (name == "none") {
        card.present = false;
        return card;
    }
    for (const Model &m : models) {
        if (name != m.name) continue;
        card.dsp_version = m.dsp_version;
        return card;
    }
    return std::nullopt;
}

std::string sound_card_name(const pc::SoundCard &card) {
    if (!card.present) return "none";
    for (const Model &m : models)
        if (m.dsp_version == card.dsp_version) return m.name;
    return "";
}

pc::SoundCard card_from_blaster(const std::string &blaster, pc::SoundCard card) {
    // The DSP's ports must fall on free ISA card space.
    long port = field(blaster, 'A', 16);
    // "A220" gives 0x220, which passes. A missing field's -1 fails this range check and the two
    // below, which keeps the setting passed in.
    if (port >= 0x200 && port <= 0x2F0 && port % 0x10 == 0) card.port = static_cast<uint16_t>(port);
    long irq = field(blaster, 'I', 10);
    if (irq >= 2 && irq <= 15) card.irq = static_cast<int>(irq);
    long dma = field(blaster, 'D', 10);
    if (dma >= 0 && dma <= 7) card.dma = static_cast<int>(dma);
    return card;
}

void set_up_sound(const pc::SoundCard &card, const char *user_blaster) {
    const char *blaster = user_blaster ? user_blaster : default_blaster;
    pc::set_env("BLASTER", blaster);
    pc::set_sound_card(card_from_blaster(blaster, card));
}

} // namespace common
