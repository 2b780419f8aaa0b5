#pragma once

#include <locale.h>

namespace unzip {

// libarchive converts member names to the calling thread's locale. The process
// may run in the "C" locale, where Chinese names cannot be represented, and Linux
// file names are UTF-8: so an unpacking thread uses a UTF-8 locale while this
// object lives, and the rest of the process keeps its own.
class Utf8ThreadLocale {
public:
    Utf8ThreadLocale();
    ~Utf8ThreadLocale();
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

private:
    locale_t m_locale;
    locale_t m_previous = nullptr;
};

} // namespace unzip
