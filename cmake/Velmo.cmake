# Helpers that give every target of ours the same include root and warnings.

# GCC 12 reports -Wrestrict on plain std::string concatenation at -O3 (a known
# false positive), so that one warning is not made an error there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VELMO_EXTRA_WARNINGS -Wno-restrict)
endif()

# The include root and the warnings of every target built from our own code.
# INCLUDE_SCOPE is PUBLIC for a library (its dependants include from the same
# root), PRIVATE otherwise; EXTRA names further include roots of its own.
function(_velmo_own_code target include_scope)
  target_include_directories(${target} ${include_scope} ${CMAKE_SOURCE_DIR}/src ${ARGN})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror ${VELMO_EXTRA_WARNINGS})
endfunction()

# velmo_library(NAME SOURCES... [PUBLIC libs...] [PRIVATE libs...]): a static
# library. PUBLIC names what its headers include (our own libraries, Qt where
# a header names a Qt type); PRIVATE what only its sources use (libcurl,
# PCRE2, libmpv, OpenSSL), so their headers and flags reach no dependant.
function(velmo_library name)
  cmake_parse_arguments(V "" "" "SOURCES;PUBLIC;PRIVATE;LIBS" ${ARGN})
  if(V_LIBS)
    message(FATAL_ERROR "${name}: velmo_library takes PUBLIC and PRIVATE, not LIBS")
  endif()
  if(NOT V_SOURCES AND NOT V_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${name}: no sources")
  endif()
  add_library(${name} STATIC ${V_SOURCES} ${V_UNPARSED_ARGUMENTS})
  _velmo_own_code(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${V_PUBLIC} PRIVATE ${V_PRIVATE})
endfunction()

# velmo_executable(NAME SOURCES... [LIBS libs...])
function(velmo_executable name)
  cmake_parse_arguments(V "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${V_SOURCES} ${V_UNPARSED_ARGUMENTS})
  _velmo_own_code(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE ${V_LIBS})
endfunction()

# velmo_test(NAME SOURCES... [LIBS libs...]): a GoogleTest executable whose
# cases CTest discovers when the tests run (not at build time). Each clears
# the proxy variables as it starts (tests/support/DirectConnections.cpp).
function(velmo_test name)
  cmake_parse_arguments(V "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${V_SOURCES} ${V_UNPARSED_ARGUMENTS}
                 ${CMAKE_SOURCE_DIR}/tests/support/DirectConnections.cpp)
  _velmo_own_code(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${V_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # No test reads the override site files of the user running it.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                  ENVIRONMENT_MODIFICATION "VELMO_SITES_DIR=set:${CMAKE_BINARY_DIR}/no-site-overrides"
                                  TIMEOUT 300)
endfunction()

# velmo_fuzzer(NAME SOURCE [LIBS libs...]): a libFuzzer target.
function(velmo_fuzzer name)
  cmake_parse_arguments(V "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${V_SOURCES} ${V_UNPARSED_ARGUMENTS})
  _velmo_own_code(${name} PRIVATE)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${V_LIBS})
  set_property(GLOBAL APPEND PROPERTY VELMO_FUZZERS ${name})
endfunction()

# velmo_benchmark(NAME SOURCES... [LIBS libs...])
function(velmo_benchmark name)
  cmake_parse_arguments(V "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${V_SOURCES} ${V_UNPARSED_ARGUMENTS}
                 ${CMAKE_SOURCE_DIR}/tests/support/DirectConnections.cpp)
  _velmo_own_code(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${V_LIBS} benchmark::benchmark)
endfunction()

# velmo_embed_file(TARGET SYMBOL FILE): compiles FILE's bytes into TARGET as
# `extern const unsigned char SYMBOL[]` and `extern const std::size_t SYMBOL_size`.
function(velmo_embed_file target symbol file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${out})
endfunction()

# velmo_add_folders(PARENT DIR...): adds PARENT/DIR for each DIR named. One
# call per kind of target (tests, benchmarks, fuzzers); a folder named here
# without its CMakeLists.txt stops the configuration.
function(velmo_add_folders parent)
  foreach(dir ${ARGN})
    add_subdirectory(${CMAKE_SOURCE_DIR}/${parent}/${dir} ${CMAKE_BINARY_DIR}/${parent}/${dir})
  endforeach()
endfunction()

# velmo_write_link_map(FILE): writes FILE for cmake/CheckLinks.cmake, read from
# the targets as configured: every target built from this tree with its own
# source files, the targets of ours it links directly or through the ones it
# links, and the folders quoted includes are looked up in. Called once, after
# every folder has been added, so it sees every target.
function(velmo_write_link_map file)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(all)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${sub})
    list(APPEND all ${here})
  endwhile()

  # The targets with sources in the tree (not generated into the build
  # folder), each with those sources.
  set(targets)
  set(libraries)
  set(roots)
  set(out "")
  foreach(t ${all})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(sources ${t} SOURCES)
    set(own)
    foreach(s ${sources})
      if(s MATCHES "\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} NORMALIZE)
      _velmo_in_tree(${s} inside)
      if(inside)
        list(APPEND own ${s})
      endif()
    endforeach()
    if(NOT own)
      continue()
    endif()
    list(APPEND targets ${t})
    if(type MATCHES "LIBRARY")
      list(APPEND libraries ${t})
    endif()
    string(APPEND out "set(VELMO_SOURCES_${t} \"${own}\")\n")
    foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(include_dirs ${t} ${property})
      if(NOT include_dirs)
        continue()
      endif()
      foreach(d ${include_dirs})
        string(REGEX REPLACE "^\\$<BUILD_INTERFACE:(.*)>$" "\\1" d "${d}")
        if(d AND NOT d MATCHES "\\$<")
          _velmo_in_tree(${d} inside)
          if(inside)
            list(APPEND roots ${d})
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()

  # What each links: its own link list, then what those pass on, to the end.
  foreach(t ${targets})
    _velmo_links(${t} LINK_LIBRARIES queue)
    set(linked)
    while(queue)
      list(POP_FRONT queue d)
      if(d IN_LIST linked OR NOT TARGET ${d})
        continue()
      endif()
      list(APPEND linked ${d})
      _velmo_links(${d} INTERFACE_LINK_LIBRARIES more)
      list(APPEND queue ${more})
    endwhile()
    set(ours)
    foreach(d ${linked})
      if(d IN_LIST targets)
        list(APPEND ours ${d})
      endif()
    endforeach()
    string(APPEND out "set(VELMO_LINKS_${t} \"${ours}\")\n")
  endforeach()

  list(REMOVE_DUPLICATES roots)
  get_property(installed GLOBAL PROPERTY VELMO_INSTALLED_PROGRAMS)
  file(WRITE ${file}
    "# Written by velmo_write_link_map at configure time; read by CheckLinks.cmake.\n"
    "set(VELMO_TREE \"${CMAKE_SOURCE_DIR}\")\n"
    "set(VELMO_INCLUDE_ROOTS \"${roots}\")\n"
    "set(VELMO_TARGETS \"${targets}\")\n"
    "set(VELMO_LIBRARIES \"${libraries}\")\n"
    "set(VELMO_INSTALLED \"${installed}\")\n"
    "${out}")
endfunction()

# True in OUT when PATH is in the source tree and not in the build folder.
function(_velmo_in_tree path out)
  cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} NORMALIZE in_source)
  cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE in_build)
  if(in_source AND NOT in_build)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The names in TARGET's PROPERTY (a link list): directory markers dropped,
# $<LINK_ONLY:x> read as x (linked, headers not passed on), other generator
# expressions dropped.
function(_velmo_links target property out)
  get_target_property(list ${target} ${property})
  set(names)
  if(NOT list)
    set(list)
  endif()
  foreach(item ${list})
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item AND NOT item MATCHES "^::@" AND NOT item MATCHES "\\$<")
      list(APPEND names ${item})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
