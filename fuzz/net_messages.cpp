// libFuzzer target: the network messages' reader on arbitrary bytes. A
// message it takes must write out to bytes that read back the same, hold
// only printable text and a card there is a model of, and a start's end
// must be a whole millisecond it can hold. A refusal's reason is printable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/common/printable.h"
#include "host/common/sound_setup.h"
#include "host/net/messages.h"

namespace {

// Every text the message holds.
std::vector<std::string> texts(const net::Message &message) {
    std::vector<std::string> out;
    if (const auto *h = std::get_if<net::Hello>(&message)) {
        out = h->players;
        out.push_back(h->release);
    } else if (const auto *r = std::get_if<net::Refuse>(&message)) {
        out = {r->reason};
    } else if (const auto *l = std::get_if<net::Lobby>(&message)) {
        out = l->seats;
    } else if (const auto *s = std::get_if<net::Start>(&message)) {
        out = {s->game.card.value_or(""), s->game.blaster.value_or("")};
    } else if (const auto *n = std::get_if<net::Notice>(&message)) {
        out = {n->text};
    } else if (const auto *e = std::get_if<net::End>(&message)) {
        out = {e->reason};
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    const net::Decoded d = net::decode(data, size);
    if (!d.message) {
        if (d.error.empty() || !common::printable_ascii(d.error)) std::abort();
        return 0;
    }
    for (const std::string &text : texts(*d.message))
        if (!common::printable_ascii(text)) std::abort();
    if (const auto *start = std::get_if<net::Start>(&*d.message)) {
        if (start->game.end_ms && (*start->game.end_ms != std::floor(*start->game.end_ms) ||
                                   *start->game.end_ms > static_cast<double>(net::max_end_ms)))
            std::abort();
        if (start->game.card && !common::sound_card_named(*start->game.card)) std::abort();
    }
    const std::vector<uint8_t> again = net::encode(*d.message);
    const net::Decoded back = net::decode(again.data(), again.size());
    if (!back.message || *back.message != *d.message) std::abort();
    return 0;
}
