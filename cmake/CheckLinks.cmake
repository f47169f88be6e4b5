cmake_minimum_required(VERSION 3.25)
# Fails when a file of a target includes one of our headers that belongs to a
# library the target does not link, directly or through the libraries it
# links; when a library's folder holds a .cpp that no target builds (a
# source left out of its list); and when an installed program is built from
# a file under tests/.
# The map of targets, their sources and what they link is written at
# configure time from the real targets (velmo_write_link_map in Velmo.cmake).
# A header belongs to the library that builds the .cpp of the same name beside
# it (or lists the header itself); a header without one belongs to every
# library built from its folder. A header no library owns (a test's helper, a
# program's own header) binds nobody. The includes are followed from each
# target's sources through the headers they reach, the way the compiler
# reads them.
# Run as: cmake -DLINK_MAP=<build>/LinkMap.cmake -P CheckLinks.cmake
include(${LINK_MAP})

# Who builds what: every source built, and the libraries' headers by pair
# and by folder.
set(library_dirs)
set(built)
foreach(t ${VELMO_TARGETS})
  list(APPEND built ${VELMO_SOURCES_${t}})
endforeach()
foreach(t ${VELMO_LIBRARIES})
  foreach(s ${VELMO_SOURCES_${t}})
    get_filename_component(dir ${s} DIRECTORY)
    string(MAKE_C_IDENTIFIER "${dir}" key)
    list(APPEND folder_${key} ${t})
    string(REGEX REPLACE "\\.(cpp|c)$" ".h" header "${s}")
    string(MAKE_C_IDENTIFIER "${header}" key)
    list(APPEND pair_${key} ${t})
    list(APPEND library_dirs ${dir})
  endforeach()
endforeach()

# Sets OUT to the targets HEADER belongs to.
function(owners_of header out)
  string(MAKE_C_IDENTIFIER "${header}" key)
  if(DEFINED pair_${key})
    set(${out} ${pair_${key}} PARENT_SCOPE)
    return()
  endif()
  get_filename_component(dir ${header} DIRECTORY)
  string(MAKE_C_IDENTIFIER "${dir}" key)
  set(owners ${folder_${key}})
  list(REMOVE_DUPLICATES owners)
  set(${out} ${owners} PARENT_SCOPE)
endfunction()

# Sets OUT to the files of the tree that FILE includes with quotes, looked up
# beside FILE first and then in the include folders, as the compiler does.
# Each file is read once.
macro(includes_of file out)
  string(MAKE_C_IDENTIFIER "${file}" _key)
  if(NOT DEFINED includes_${_key})
    set(includes_${_key})
    file(STRINGS ${file} _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(_here ${file} DIRECTORY)
    foreach(_line ${_lines})
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" _name "${_line}")
      foreach(_root ${_here} ${VELMO_INCLUDE_ROOTS})
        set(_candidate ${_root}/${_name})
        cmake_path(NORMAL_PATH _candidate)
        if(EXISTS ${_candidate})
          list(APPEND includes_${_key} ${_candidate})
          break()
        endif()
      endforeach()
    endforeach()
  endif()
  set(${out} ${includes_${_key}})
endmacro()

set(bad "")
foreach(t ${VELMO_TARGETS})
  set(queue ${VELMO_SOURCES_${t}})
  set(seen ${queue})
  while(queue)
    list(POP_FRONT queue f)
    includes_of(${f} reached)
    foreach(r ${reached})
      owners_of(${r} owners)
      set(linked FALSE)
      foreach(o ${owners})
        if(o STREQUAL t OR o IN_LIST VELMO_LINKS_${t})
          set(linked TRUE)
        endif()
      endforeach()
      if(owners AND NOT linked)
        file(RELATIVE_PATH rel_f ${VELMO_TREE} ${f})
        file(RELATIVE_PATH rel_r ${VELMO_TREE} ${r})
        string(REPLACE ";" ", " names "${owners}")
        string(APPEND bad "  ${t}: ${rel_f} includes ${rel_r} (of ${names}), which ${t} does not link\n")
      elseif(NOT r IN_LIST seen)
        list(APPEND seen ${r})
        list(APPEND queue ${r})
      endif()
    endforeach()
  endwhile()
endforeach()

# A library's folder holds only sources that some target builds.
list(REMOVE_DUPLICATES library_dirs)
foreach(dir ${library_dirs})
  file(GLOB sources ${dir}/*.cpp ${dir}/*.c)
  foreach(s ${sources})
    if(NOT s IN_LIST built)
      file(RELATIVE_PATH rel ${VELMO_TREE} ${s})
      string(APPEND bad "  ${rel}: in a library's folder, but no target builds it\n")
    endif()
  endforeach()
endforeach()

# An installed program is built from no file under tests/, neither its own
# sources nor those of the libraries it links.
foreach(t ${VELMO_INSTALLED})
  foreach(d ${t} ${VELMO_LINKS_${t}})
    foreach(s ${VELMO_SOURCES_${d}})
      string(FIND "${s}" "${VELMO_TREE}/tests/" at)
      if(at EQUAL 0)
        file(RELATIVE_PATH rel ${VELMO_TREE} ${s})
        string(APPEND bad "  ${t}: installed, but built from ${rel} (of ${d})\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(bad)
  message(FATAL_ERROR "Headers of libraries not linked, sources no target builds, installed programs built "
                      "from test code:\n${bad}")
endif()
list(LENGTH VELMO_TARGETS count)
message(STATUS "Links: each of ${count} targets links every library whose headers it includes")
