# Finds GoogleTest for the tests the way CMake finds a package: an installed GoogleTest through
# find_package (its package file, or its headers and libraries, looked for in CMAKE_PREFIX_PATH,
# GTest_DIR, GTEST_ROOT and the system's folders), else the sources that Debian's googletest
# package keeps in TVX_GTEST_SOURCES, built with the tests. The project and the check of
# tools/ensure-deps.sh (tools/depcheck) both include this file, so they find the same one.
#
# Sets TVX_GTEST_FOUND. tvx_gtest_targets() then makes sure that the targets GTest::gtest and
# GTest::gtest_main exist.
set(TVX_GTEST_SOURCES /usr/src/googletest CACHE PATH
    "GoogleTest sources, built with the tests when no installed GoogleTest is found")

find_package(GTest QUIET)
if(GTest_FOUND OR EXISTS ${TVX_GTEST_SOURCES}/CMakeLists.txt)
  set(TVX_GTEST_FOUND TRUE)
else()
  set(TVX_GTEST_FOUND FALSE)
endif()

macro(tvx_gtest_targets)
  if(NOT GTest_FOUND)
    add_subdirectory(${TVX_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endmacro()
