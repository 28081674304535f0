// Windows only: names and command lines as the tests hand them to the system.
#pragma once

#include "core/base/Utf8.h"

#include <string>
#include <string_view>

// The UTF-8 name as the wide characters the system calls take.
inline std::wstring Wide(std::string_view utf8) {
    const std::u16string units = Utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

// arg quoted for a command line, so that CommandLineToArgvW gives it back:
// backslashes doubled before a quote and at the end, quotes escaped.
inline std::wstring Quoted(const std::wstring& arg) {
    std::wstring out = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}
