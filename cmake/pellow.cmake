# pellow_library(NAME SOURCES... [DEPS lib...]): one static library per source folder.
function(pellow_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_library(${name} STATIC ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# pellow_test(NAME SOURCES... [DEPS lib...]): a GoogleTest program registered with CTest.
# Tests run with PELLOW_DATA_DIR and PELLOW_FIXTURE_DIR in the environment and with the
# build directory's tools on PATH.
function(pellow_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  add_executable(${name} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} pellow_testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PELLOW_DATA_DIR="${PELLOW_DATA_DIR}"
    PELLOW_FIXTURE_DIR="${PELLOW_FIXTURE_DIR}"
    PELLOW_BIN_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PELLOW_DATA_DIR=${PELLOW_DATA_DIR};PELLOW_FIXTURE_DIR=${PELLOW_FIXTURE_DIR};PELLOW_BIN_DIR=${CMAKE_BINARY_DIR}")
endfunction()
