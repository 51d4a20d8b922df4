# Compiler settings shared by every target of the tree: warnings, sanitizers, asserts.

if(TESSEL_SANITIZE)
  string(REPLACE "," ";" _tessel_sanitizers "${TESSEL_SANITIZE}")
  foreach(_s IN LISTS _tessel_sanitizers)
    add_compile_options(-fsanitize=${_s})
    add_link_options(-fsanitize=${_s})
  endforeach()
  add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()

# Applied to our own targets only, so system headers and GoogleTest keep their own flags.
function(tessel_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TESSEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    if(TESSEL_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC 12's sanitizer instrumentation makes it see uninitialised reads inside libstdc++ (std::regex,
      # std::function) that are not there; the warning stays, only as a warning.
      target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
    endif()
  endif()
endfunction()

if(NOT TESSEL_ASSERTS)
  add_compile_definitions(TESSEL_NO_ASSERTS=1)
endif()

# Most of a file's compile time here is spent in libstdc++'s C++20 headers, which nearly every file
# includes: precompiled once per library, they are parsed once instead of once per file.
# CI's ASan step instruments only the code under test: the tests' own code, compiled with both
# sanitizers, took two thirds of that step's compile time on two cores.
option(TESSEL_SANITIZE_TEST_CODE "Instrument the tests' own code too (OFF: only the engine and game code they run)" ON)

option(TESSEL_PCH "Precompile the standard headers every library includes" ON)
set(TESSEL_PCH_HEADERS <algorithm> <cmath> <cstddef> <cstdint> <cstring> <functional> <map> <memory>
  <string> <string_view> <unordered_map> <utility> <vector>)

# clang writes the modification times of the headers into a precompiled header: made again in a fresh
# build folder, the header differs, and every file compiled with it misses the compiler cache. Without
# the times it comes out the same, and ccache (which looks for this option) takes it from the cache.
if(TESSEL_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# tessel_precompile(target [extra headers...]): the common headers (and the given ones) precompiled for target.
function(tessel_precompile target)
  if(TESSEL_PCH)
    target_precompile_headers(${target} PRIVATE ${TESSEL_PCH_HEADERS} ${ARGN})
  endif()
endfunction()

# The test programs' own code needs no speed: unoptimised, it compiles in half the time, and GCC 12's
# inlining of std::string at -O1 and above sees out-of-bounds copies that are not there once the
# standard headers come precompiled. The engine code they test keeps the build type's flags.
set(TESSEL_TEST_COMPILE_FLAGS "-O0" CACHE STRING "Extra compile flags for the test programs and their support code")

# The engine's libraries can compile their files in batches, a batch as one translation unit (a unity
# build): most of an engine file's compile is the headers it shares with its neighbours, read once per
# batch instead of once per file. A build that starts from nothing (CI's, scripts/run's Release build)
# gains; the everyday build keeps one file per unit, where touching a file recompiles that file alone.
# File-local names (anonymous namespaces, statics) must therefore be unique within a library.
option(TESSEL_UNITY_ENGINE "Compile the engine libraries' files in batches (unity build)" OFF)
set(TESSEL_UNITY_ENGINE_BATCH 16 CACHE STRING "Files per batch of an engine library's unity build")

# tessel_unity_build(target batch): target compiles its files in batches of `batch` (0: all in one).
function(tessel_unity_build target batch)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC takes every file of a batch for a header, and warns of a class whose member or base is of an
    # anonymous namespace, which could break the one-definition rule across files including it: a
    # batched source file is included once.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# tessel_unity_engine(target): the engine library compiles in batches when TESSEL_UNITY_ENGINE is on.
function(tessel_unity_engine target)
  if(TESSEL_UNITY_ENGINE)
    tessel_unity_build(${target} ${TESSEL_UNITY_ENGINE_BATCH})
  endif()
endfunction()
