# Shared build settings and helper functions of the project.

# -Wconditionally-supported: a class object (a CString) passed through "..."
# (acutPrintf and the like) would reach the callee as garbage; make it an error.
set(DORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND DORVANE_WARNINGS -Wshadow=local -Wconditionally-supported)
else()
  # clang: a class object passed through "..." is -Wnon-pod-varargs, an
  # error by default; shadowed locals are -Wshadow-uncaptured-local.
  list(APPEND DORVANE_WARNINGS -Wshadow-uncaptured-local)
endif()
# GCC 12 reports -Wrestrict on std::string concatenation in optimised builds
# where no overlap can happen (a known false alarm of that release).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND DORVANE_WARNINGS -Wno-restrict)
endif()
if(DORVANE_WERROR)
  list(APPEND DORVANE_WARNINGS -Werror)
endif()
add_compile_options(${DORVANE_WARNINGS})

if(DORVANE_SANITIZE)
  set(DORVANE_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${DORVANE_SAN_FLAGS})
  add_link_options(${DORVANE_SAN_FLAGS})
endif()

# Release builds (the demo and the benchmarks) optimise at link time: a
# module's core and common/ are separate static libraries, and a module's
# runs call common/'s small routines (the chain steps, the id sets, the
# point tests) many times over, which only then inline. The tests' Debug
# builds are left as they are.
option(DORVANE_LTO "Link-time optimisation in Release builds" ON)
if(DORVANE_LTO AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT DORVANE_SANITIZE AND NOT DORVANE_FUZZ)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT dorvane_ipo OUTPUT dorvane_ipo_why LANGUAGES CXX)
  if(dorvane_ipo)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  else()
    message(STATUS "No link-time optimisation: ${dorvane_ipo_why}")
  endif()
endif()

set(DORVANE_PLATFORM_INCLUDE ${CMAKE_SOURCE_DIR}/platform)

# Build time. The libraries and modules compile as unity batches (several
# sources in one compiler run, so shared headers are read once per batch);
# their sources keep file-local names distinct for that. Test sources
# compile at -O0: the sanitizers instrument them just the same, the code
# under test keeps the build's optimisation, and a test file's many
# expanded assertions compile in half the time.
option(DORVANE_UNITY "Compile the libraries and modules in unity batches" ON)
function(dorvane_unity target)
  if(DORVANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# dorvane_add_tests(<name> <folder> [LIBS libs...] [SOURCES extra sources...])
# One GoogleTest binary for every `tests/` folder, registered with CTest as
# one test. The test sees DORVANE_SOURCE_DIR and DORVANE_BINARY_DIR.
function(dorvane_add_tests name folder)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${folder}/tests/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  add_executable(${name} ${test_sources} ${T_SOURCES})
  target_compile_options(${name} PRIVATE -O0)
  dorvane_unity(${name})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A fixture in a test file's anonymous namespace is file-local as meant;
    # in a unity batch the file is an included one, which this warning
    # would take for a header.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    DORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    DORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "DORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};DORVANE_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# dorvane_add_library(<name> <sources...>)
# A static library that modules link (the libraries of common/ and each
# module's core): position-independent, and built with hidden visibility so
# that, linked into several modules, its copies never meet. It links the
# platform.
function(dorvane_add_library name)
  add_library(${name} STATIC ${ARGN})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                           VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PUBLIC dorvane_platform)
  dorvane_unity(${name})
endfunction()

# dorvane_add_module(<name> SOURCES ... CORE_SOURCES ... [INCLUDES dirs...] [ARGS|ENTRY|COMMON])
# A module is a shared library that the host loads with dlopen, built with
# hidden visibility. Its code is compiled once, as the static library
# <name>_core (CORE_SOURCES; position-independent, hidden visibility, the
# INCLUDES folders handed to whoever links it), which the module links whole
# and its test binaries link; the module's own SOURCES are its entry (the
# application class and the LISP table). The core links the platform and
# - ARGS: the LISP argument cursor alone (dorvane_args; a module with an
#   entry of its own);
# - ENTRY: the LISP argument cursor, and the module the
#   shared entry form (dorvane_entry, common/entry/: LISP table,
#   registration, dispatch, application class, DllMain), linked whole so
#   that DllMain, which nothing in the module calls, is in it;
# - COMMON: as ENTRY, and the core the CAD utility library (dorvane_common).
# A module's rules for the library are its own header (<module>/commonrules.h).
function(dorvane_add_module name)
  cmake_parse_arguments(M "ARGS;ENTRY;COMMON" "" "SOURCES;CORE_SOURCES;INCLUDES" ${ARGN})
  set(core ${name}_core)
  dorvane_add_library(${core} ${M_CORE_SOURCES})
  target_include_directories(${core} PUBLIC ${M_INCLUDES})
  if(M_COMMON)
    target_link_libraries(${core} PUBLIC dorvane_common)
  elseif(M_ENTRY OR M_ARGS)
    target_link_libraries(${core} PUBLIC dorvane_args)
  endif()

  add_library(${name} MODULE ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  dorvane_unity(${name})
  target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${core}>")
  if(M_ENTRY OR M_COMMON)
    target_link_libraries(${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,dorvane_entry>")
  endif()
endfunction()
