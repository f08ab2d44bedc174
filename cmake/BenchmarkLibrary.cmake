# The Google Benchmark library the benchmarks link, built here from its
# source with this build's type: Debian's packaged library is compiled
# without NDEBUG and warns on every run that it is a debug build.
#
# The source is Debian's own tarball of the packaged version (1.7.1), taken
# from the archive once per build tree and checked against its SHA-256 before
# it is unpacked. Without it (no network, a different file) the packaged
# library is used as before.
#
# Sets the target benchmark::benchmark, or nothing when neither is there.

set(KAVRILON_BENCHMARK_URL
    "http://deb.debian.org/debian/pool/main/b/benchmark/benchmark_1.7.1.orig.tar.gz"
    CACHE STRING "Where the Google Benchmark source tarball is downloaded from")
set(KAVRILON_BENCHMARK_TARBALL "" CACHE FILEPATH
    "A Google Benchmark 1.7.1 source tarball already on disk (used instead of the download)")
set(kavrilon_benchmark_sha256 "6430e4092653380d9dc4ccb45a1e2dc9259d581f4866dc0759713126056bc1d7")

# Downloads (or copies) the tarball to `out`; sets `ok` when its checksum is the expected one.
function(kavrilon_fetch_benchmark_source out ok)
  set(${ok} FALSE PARENT_SCOPE)
  if(EXISTS "${out}")
    file(SHA256 "${out}" have)
    if(have STREQUAL kavrilon_benchmark_sha256)
      set(${ok} TRUE PARENT_SCOPE)
      return()
    endif()
    file(REMOVE "${out}")
  endif()
  if(KAVRILON_BENCHMARK_TARBALL)
    get_filename_component(dir "${out}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(COPY_FILE "${KAVRILON_BENCHMARK_TARBALL}" "${out}" RESULT copied)
    if(NOT copied EQUAL 0)
      message(STATUS "Google Benchmark: cannot read ${KAVRILON_BENCHMARK_TARBALL}")
      return()
    endif()
  else()
    file(DOWNLOAD "${KAVRILON_BENCHMARK_URL}" "${out}" TIMEOUT 60 INACTIVITY_TIMEOUT 20 STATUS status)
    list(GET status 0 code)
    if(NOT code EQUAL 0)
      list(GET status 1 why)
      message(STATUS "Google Benchmark: download from ${KAVRILON_BENCHMARK_URL} failed (${why})")
      file(REMOVE "${out}")
      return()
    endif()
  endif()
  file(SHA256 "${out}" have)
  if(NOT have STREQUAL kavrilon_benchmark_sha256)
    message(STATUS "Google Benchmark: ${out} has SHA-256 ${have}, not the expected ${kavrilon_benchmark_sha256}")
    file(REMOVE "${out}")
    return()
  endif()
  set(${ok} TRUE PARENT_SCOPE)
endfunction()

function(kavrilon_add_benchmark_library)
  set(dir "${CMAKE_BINARY_DIR}/_deps")
  set(tarball "${dir}/benchmark_1.7.1.orig.tar.gz")
  set(source "${dir}/benchmark-1.7.1")
  if(NOT EXISTS "${source}/CMakeLists.txt")
    kavrilon_fetch_benchmark_source("${tarball}" fetched)
    if(fetched)
      file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${dir}")
    endif()
  endif()
  if(NOT EXISTS "${source}/CMakeLists.txt")
    find_package(benchmark QUIET)
    if(benchmark_FOUND)
      message(STATUS "Google Benchmark: the packaged library (built as a debug build)")
    endif()
    return()
  endif()

  set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_INSTALL_DOCS OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_LIBPFM OFF CACHE BOOL "" FORCE)
  # The library is not this project's code: it is built without the project's
  # warnings and sanitizer options (the directory's options are copied into
  # the subdirectory when it is added, and restored after).
  get_directory_property(options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory("${source}" "${CMAKE_BINARY_DIR}/benchmark-build" EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${options}")
  message(STATUS "Google Benchmark: built from ${source} (${CMAKE_BUILD_TYPE})")
endfunction()
