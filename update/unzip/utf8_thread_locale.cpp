/*
 * Switches only the calling thread's character locale to C.UTF-8 while the object lives, then
 * restores the previous one; if newlocale fails, nothing changes.
 */
#include "utf8_thread_locale.h"

namespace unzip {

Utf8ThreadLocale::Utf8ThreadLocale()
    : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
    if (m_locale) {
        m_previous = uselocale(m_locale);
    }
}

Utf8ThreadLocale::~Utf8ThreadLocale() {
    if (m_locale) {
        uselocale(m_previous);
        freelocale(m_locale);
    }
}

} // namespace unzip
