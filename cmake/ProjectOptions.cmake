# Project-wide build settings: warnings, sanitizers and output folders.

option(LOBBY_SANITIZE_ADDRESS "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(LOBBY_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
option(LOBBY_BUILD_BENCHMARKS "Build the micro-benchmarks under bench/" OFF)
option(LOBBY_BUILD_FUZZERS "Build libFuzzer targets (needs clang)" OFF)

if(LOBBY_SANITIZE_ADDRESS AND LOBBY_SANITIZE_THREAD)
    message(FATAL_ERROR "AddressSanitizer and ThreadSanitizer cannot be combined")
endif()

# Compiled objects are kept by ccache when it is installed. Paths under the checkout
# are hashed relative to it and left out of the debug information's compile folder,
# so a clean clone in another folder reuses what an earlier build compiled.
option(LOBBY_USE_CCACHE "Compile through ccache when it is installed" ON)
find_program(LOBBY_CCACHE_PROGRAM ccache)
if(LOBBY_USE_CCACHE AND LOBBY_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(ccache_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
                        CCACHE_NOHASHDIR=1 ${LOBBY_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${ccache_launcher})
    add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
endif()

# Static libraries of ours also go into the shared unpacking library.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

if(LOBBY_SANITIZE_ADDRESS)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
if(LOBBY_SANITIZE_THREAD)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Every target of ours calls this; third-party code is never compiled with -Werror.
function(lobby_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Werror)
    # GCC 12 at -O3 reports overlaps that cannot happen inside std::string's own
    # concatenation (GCC bug 105329); the warning is kept on other compilers.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-restrict)
        # With AddressSanitizer's instrumentation GCC 12 takes std::regex's own
        # states for uninitialised (GCC bug 105562); the plain build keeps the check.
        if(LOBBY_SANITIZE_ADDRESS)
            target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
        endif()
    endif()
endfunction()

# A GoogleTest executable registered with CTest. QT tests get a main() that makes
# the application object and runs on the offscreen platform. PREFIX goes before
# every CTest name of the suite (update_ui_ for the window's tests).
function(lobby_test name)
    cmake_parse_arguments(ARG "QT" "PREFIX" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    lobby_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    if(ARG_QT)
        target_link_libraries(${name} PRIVATE qt_test_main)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    # NO_PRETTY_VALUES: a parameter's bytes would otherwise become part of the test's name.
    gtest_discover_tests(${name}
        NO_PRETTY_VALUES
        TEST_PREFIX "${ARG_PREFIX}"
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES TIMEOUT 120
        DISCOVERY_TIMEOUT 30)
endfunction()

# A shared library for hosts outside this suite: only what its public header marks
# leaves it, so nothing of ours or of the libraries linked into it can clash with a
# host's own symbols, and every symbol it needs is resolved when it is linked.
function(lobby_host_library target)
    set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
    # Clang leaves its sanitizer runtimes and libFuzzer's coverage hooks to the program,
    # so its sanitized builds link the library with those symbols still open.
    if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (LOBBY_SANITIZE_ADDRESS OR
                                                        LOBBY_SANITIZE_THREAD OR
                                                        LOBBY_BUILD_FUZZERS)))
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()
