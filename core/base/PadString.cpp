/*
 * Pads text to at least width with one fill character; "7" with width 2 and fill "0" on the left
 * gives "07", and longer text is never cut.
 */
#include "core/base/PadString.h"

std::string PadString(std::string_view text, std::size_t width, std::string_view fill, bool right) {
    std::string out(text);
    if (out.size() >= width)
        return out;
    const char c = fill.empty() ? ' ' : fill.front();
    std::string pad(width - out.size(), c);
    return right ? out + pad : pad + out;
}
