# Checks that no two source files of src/ include each other: run with
#   cmake -DSOURCE=<tree> -DALLOWED=<file> -P check_pairs.cmake
# A source file is a module of src/ (FOLDER/NAME, its .cpp and its .h taken together; a file
# at the top of src/ is a module of its own). Module A depends on module B when a file of A
# includes "B.h" (or <B.h>). Two modules that depend on each other are a pair; each pair is
# told with the files that make it, and the check fails. ALLOWED lists the pairs let through
# for now, one a line, "FOLDER/NAME FOLDER/NAME: reason" ('#' starts a comment line); a line
# with no reason, or naming a pair that no longer is one, is told too, so the list only shrinks.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE OR NOT ALLOWED)
  message(FATAL_ERROR "usage: cmake -DSOURCE=<tree> -DALLOWED=<file> -P check_pairs.cmake")
endif()

get_filename_component(SOURCE "${SOURCE}" ABSOLUTE)
set(faults 0)
set(allowed)
file(STRINGS "${ALLOWED}" lines)
foreach(line ${lines})
  if(line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT line MATCHES "^([a-z0-9_/]+) ([a-z0-9_/]+):[ \t]*(.*)$")
    message("${ALLOWED}: \"${line}\" is not \"FOLDER/NAME FOLDER/NAME: reason\"")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  set(a ${CMAKE_MATCH_1})
  set(b ${CMAKE_MATCH_2})
  if(CMAKE_MATCH_3 STREQUAL "")
    message("${ALLOWED}: ${a} <-> ${b} is let through without a reason")
    math(EXPR faults "${faults} + 1")
  endif()
  # Kept in one order, whichever way the line names them.
  if(b STRLESS a)
    list(APPEND allowed "${b}|${a}")
  else()
    list(APPEND allowed "${a}|${b}")
  endif()
endforeach()

file(GLOB_RECURSE files RELATIVE "${SOURCE}/src" "${SOURCE}/src/*.cpp" "${SOURCE}/src/*.h")
list(SORT files)

# edges: "A>B" for each module A including a header of module B; by_A+B: the first file of A
# that does.
set(edges)
foreach(f ${files})
  string(REGEX REPLACE "\\.(cpp|h)$" "" from "${f}")
  file(STRINGS "${SOURCE}/src/${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*[\">]")
  foreach(inc ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" name "${inc}")
    if(NOT name MATCHES "^([a-z0-9_/]+)\\.h$" OR NOT EXISTS "${SOURCE}/src/${name}")
      continue()
    endif()
    set(to ${CMAKE_MATCH_1})
    if(to STREQUAL from OR "${from}>${to}" IN_LIST edges)
      continue()
    endif()
    list(APPEND edges "${from}>${to}")
    set("by_${from}+${to}" "${f}")
  endforeach()
endforeach()

set(pairs 0)
set(seen)
foreach(edge ${edges})
  string(REPLACE ">" ";" ends "${edge}")
  list(GET ends 0 a)
  list(GET ends 1 b)
  if(NOT b STRLESS a OR NOT "${b}>${a}" IN_LIST edges)
    continue()  # each pair once, from the edge whose first module sorts after the second
  endif()
  list(APPEND seen "${b}|${a}")
  if("${b}|${a}" IN_LIST allowed)
    continue()
  endif()
  message("${b} <-> ${a}: ${by_${b}+${a}} includes ${a}.h and ${by_${a}+${b}} includes ${b}.h")
  math(EXPR pairs "${pairs} + 1")
endforeach()

foreach(pair ${allowed})
  if(NOT pair IN_LIST seen)
    string(REPLACE "|" " <-> " shown "${pair}")
    message("${ALLOWED}: ${shown} no longer include each other: take the line out")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

if(pairs GREATER 0 OR faults GREATER 0)
  message(FATAL_ERROR "${pairs} pair(s) of source files include each other, "
                      "${faults} fault(s) in the list of pairs let through")
endif()
list(LENGTH files count)
list(LENGTH allowed kept)
message("no two of ${count} files include each other (${kept} pair(s) let through)")
