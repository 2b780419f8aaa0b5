/*
 * Loads the unpacking library from UNZIP_LIBRARY_PATH with dlopen and finds its three exports with
 * dlsym; on failure error() holds dlerror's text or names the missing export, and the destructor
 * closes the handle.
 */
#include "unzip_library.h"

#include <dlfcn.h>

namespace unzip_test {

UnzipLibrary::UnzipLibrary()
    : m_handle(dlopen(UNZIP_LIBRARY_PATH, RTLD_NOW)) {
    if (!m_handle) {
        m_error = dlerror();
        return;
    }
    onUpdateFile = reinterpret_cast<int (*)(const char*)>(dlsym(m_handle, "OnUpdateFile"));
    unzipComplete = reinterpret_cast<float (*)(const char*)>(dlsym(m_handle, "UnzipComplete"));
    unzipCancel = reinterpret_cast<void (*)(const char*)>(dlsym(m_handle, "UnzipCancel"));
    if (!loaded()) {
        m_error = "an export is missing from " UNZIP_LIBRARY_PATH;
    }
}

UnzipLibrary::~UnzipLibrary() {
    if (m_handle) {
        dlclose(m_handle);
    }
}

} // namespace unzip_test
