// libFuzzer target: the PCX reader on arbitrary bytes. Anything decoded must
// be self-consistent and encode back to a picture that decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kit/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    pcx::Image image;
    if (!pcx::decode(data, size, image)) return 0;
    if (image.pixels.size() != static_cast<std::size_t>(image.width) * image.height) std::abort();
    const auto again = pcx::encode(image);
    pcx::Image back;
    if (!pcx::decode(again.data(), again.size(), back) || back.pixels != image.pixels ||
        back.palette != image.palette)
        std::abort();
    return 0;
}
