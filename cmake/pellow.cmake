# The faces of the source folders. A folder's headers are reached as "folder/header.h"
# through directories of the build tree holding one small forwarding header per header reached:
# faces/FOLDER holds the headers of the folder's face, the ones other folders, the programs and
# the tools may include; tested/FOLDER the further headers its tests and benchmarks include
# (through pellow_test_faces); own/FOLDER all of them, for the folder's own sources (and the
# tests of the record file engine, through pellow_recfile_internal). src/ itself is on no
# include path, so a header off a face is not found.
add_library(pellow_test_faces INTERFACE)

# pellow_forwarders(DIR FOLDER HEADER...): DIR/FOLDER/HEADER forwards to src/FOLDER/HEADER for
# each header; forwarders of headers no longer named are removed.
function(pellow_forwarders dir folder)
  set(to "${dir}/${folder}")
  file(GLOB old RELATIVE "${to}" "${to}/*.h")
  foreach(h ${old})
    if(NOT h IN_LIST ARGN)
      file(REMOVE "${to}/${h}")
    endif()
  endforeach()
  foreach(h ${ARGN})
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/src/${folder}/${h}")
      message(FATAL_ERROR "src/${folder}/${h}: named in the face of ${folder} but not there")
    endif()
    # Written only when it changes, so that configuring again rebuilds nothing.
    file(CONFIGURE OUTPUT "${to}/${h}"
      CONTENT "#include \"${CMAKE_SOURCE_DIR}/src/${folder}/${h}\"\n" @ONLY)
  endforeach()
endfunction()

# pellow_library(NAME SOURCES... FACE header... [FOR_TESTS header...] [DEPS lib...]): one static
# library per source folder, reached from outside the folder through the headers named in FACE
# (and the faces of its DEPS) only; the tests and benchmarks also reach those in FOR_TESTS.
function(pellow_library name)
  cmake_parse_arguments(A "" "" "FACE;FOR_TESTS;DEPS" ${ARGN})
  get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  add_library(${name} STATIC ${A_UNPARSED_ARGUMENTS})
  file(GLOB own RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  pellow_forwarders("${CMAKE_BINARY_DIR}/own/${folder}" ${folder} ${own})
  pellow_forwarders("${CMAKE_BINARY_DIR}/faces/${folder}" ${folder} ${A_FACE})
  pellow_forwarders("${CMAKE_BINARY_DIR}/tested/${folder}" ${folder} ${A_FOR_TESTS})
  target_include_directories(${name}
    PRIVATE "${CMAKE_BINARY_DIR}/own/${folder}"
    PUBLIC "${CMAKE_BINARY_DIR}/faces/${folder}")
  target_include_directories(pellow_test_faces INTERFACE "${CMAKE_BINARY_DIR}/tested/${folder}")
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
  # For the check of the faces (tests/faces): "folder: header ..." and "tests folder: header ...".
  string(JOIN " " face "${folder}:" ${A_FACE})
  string(JOIN " " for_tests "tests ${folder}:" ${A_FOR_TESTS})
  set_property(GLOBAL APPEND PROPERTY PELLOW_FACES "${face}" "${for_tests}")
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
