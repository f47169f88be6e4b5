# Helpers that give every target of ours the same include root and warnings.

# GCC 12 reports -Wrestrict on plain std::string concatenation at -O3 (a known
# false positive), so that one warning is not made an error there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VELMO_EXTRA_WARNINGS -Wno-restrict)
endif()

# velmo_library(NAME SOURCES... [LIBS libs...])
function(velmo_library name)
  cmake_parse_arguments(V "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT V_SOURCES AND NOT V_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${name}: no sources")
  endif()
  add_library(${name} STATIC ${V_SOURCES} ${V_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror ${VELMO_EXTRA_WARNINGS})
  if(V_LIBS)
    target_link_libraries(${name} PUBLIC ${V_LIBS})
  endif()
endfunction()

# velmo_executable(NAME SOURCES... [LIBS libs...])
function(velmo_executable name)
  cmake_parse_arguments(V "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${V_SOURCES} ${V_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror ${VELMO_EXTRA_WARNINGS})
  if(V_LIBS)
    target_link_libraries(${name} PRIVATE ${V_LIBS})
  endif()
endfunction()

# velmo_test(NAME SOURCES... [LIBS libs...]): a GoogleTest executable whose
# cases CTest discovers when the tests run (not at build time).
function(velmo_test name)
  cmake_parse_arguments(V "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${V_SOURCES} ${V_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror ${VELMO_EXTRA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${V_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# velmo_fuzzer(NAME SOURCE [LIBS libs...]): a libFuzzer target.
function(velmo_fuzzer name)
  cmake_parse_arguments(V "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${V_SOURCES} ${V_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${V_LIBS})
  set_property(GLOBAL APPEND PROPERTY VELMO_FUZZERS ${name})
endfunction()

# velmo_benchmark(NAME SOURCES... [LIBS libs...])
function(velmo_benchmark name)
  cmake_parse_arguments(V "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${V_SOURCES} ${V_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror ${VELMO_EXTRA_WARNINGS})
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
