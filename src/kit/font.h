// The kit's fallback font.
#pragma once

#include "kit/kit.h"

namespace kit {

const Font &builtin_font();

} // namespace kit
