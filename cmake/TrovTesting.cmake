# Test helpers shared by every folder.
find_package(GTest REQUIRED)
include(GoogleTest)

set(TROV_REAL_DATA_DIR "${PROJECT_SOURCE_DIR}/../shared/data/real" CACHE PATH
    "Real instrument files used by tests (skipped when absent)")
set(TROV_PYTHON /usr/bin/python3 CACHE FILEPATH "Debian's interpreter with numpy, scipy and pywt")

option(TROV_UNITY_TESTS "Compile each test program's sources in batches (unity build)" ON)
set(TROV_UNITY_TESTS_BATCH 8 CACHE STRING "Test sources compiled together in one batch")
set(TROV_TEST_OPTIMIZATION -O1 CACHE STRING
    "Optimisation of the tests' own sources in RelWithDebInfo and Release builds")

# trov_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...] [FIXTURES ...] [SEPARATE ...])
# Builds one GoogleTest program and registers each of its tests with CTest. SEPARATE names
# sources compiled on their own, whose file-level names clash with their neighbours'.
# Every test gets a private TROV_HOME so nothing touches the user's settings.
function(trov_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;FIXTURES;SEPARATE" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/test_home.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/test_home.cpp TARGET_DIRECTORY ${name}
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  # The tests' own code needs little optimising and compiles faster without; the code under test
  # keeps its own level.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:${TROV_TEST_OPTIMIZATION}>)
  # Most of a test source's compile time goes into the headers it shares with its neighbours
  # (GoogleTest, Qt, the standard library) and the inline code they bring; compiled together,
  # a program's sources pay for them a few times instead of once each.
  if(TROV_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TROV_UNITY_TESTS_BATCH})
    if(T_SEPARATE)
      set_source_files_properties(${T_SEPARATE} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TROV_REAL_DATA_DIR="${TROV_REAL_DATA_DIR}"
    TROV_PYTHON="${TROV_PYTHON}"
    TROV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TROV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # Discovered tests get their properties through a flat list: no value may hold a ";" and
  # none may be empty, so each variable has a property of its own and labels come only when given.
  set(props ENVIRONMENT "TROV_HOME=${CMAKE_CURRENT_BINARY_DIR}/trov_home_${name}"
            ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
  if(T_LABELS)
    list(PREPEND props LABELS "${T_LABELS}")
  endif()
  # Fixtures the tests need made first (kept run folders).
  if(T_FIXTURES)
    list(APPEND props FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
