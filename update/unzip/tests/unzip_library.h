#pragma once

#include <string>

namespace unzip_test {

// The unpacking library loaded by name, as Update loads it, with its exports.
// Tests that use it check loaded() first (the two functions every unpacking
// library has); error() says what went wrong. unzipCancel may be null.
class UnzipLibrary {
public:
    UnzipLibrary();
    ~UnzipLibrary();
    UnzipLibrary(const UnzipLibrary&) = delete;
    UnzipLibrary& operator=(const UnzipLibrary&) = delete;

    bool loaded() const { return onUpdateFile && unzipComplete; }
    const std::string& error() const { return m_error; }

    int (*onUpdateFile)(const char*) = nullptr;
    float (*unzipComplete)(const char*) = nullptr;
    void (*unzipCancel)(const char*) = nullptr;

private:
    void* m_handle = nullptr;
    std::string m_error;
};

} // namespace unzip_test
