# TarnTargets.cmake -- one place for warnings, sanitizers and the target helpers of every layer
include_guard(GLOBAL)

# Flags shared by every target of the project, sanitizers included, so that the libraries, tests
# and tools of one build always agree.
add_library(tarn_flags INTERFACE)
target_compile_options(tarn_flags INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
if(TARN_WERROR)
    target_compile_options(tarn_flags INTERFACE -Werror)
endif()
target_include_directories(tarn_flags INTERFACE ${PROJECT_SOURCE_DIR})

if(TARN_SANITIZE STREQUAL "address")
    set(_tarn_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(TARN_SANITIZE STREQUAL "thread")
    set(_tarn_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT TARN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TARN_SANITIZE must be '', 'address' or 'thread', not '${TARN_SANITIZE}'")
endif()
if(TARN_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TARN_FUZZ needs clang (libFuzzer); configure with the 'fuzz' preset")
    endif()
    list(APPEND _tarn_san -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
endif()
if(_tarn_san)
    target_compile_options(tarn_flags INTERFACE ${_tarn_san})
    target_link_options(tarn_flags INTERFACE ${_tarn_san})
endif()

# tarn_library(NAME SOURCES... [DEPS targets...]): a static library of one layer.
function(tarn_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC tarn_flags ${ARG_DEPS})
endfunction()

# tarn_test(NAME SOURCES... [DEPS targets...]): one GoogleTest executable, each case a CTest test.
function(tarn_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tarn_flags ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        TARN_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus"
        TARN_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        TARN_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(EMSCRIPTEN)
        # One CTest test per suite, run by node: the whole program on workers as in the page, the
        # host's files seen as they are.
        target_link_options(${name} PRIVATE ${TARN_WEB_TEST_LINK_OPTIONS})
        add_test(NAME ${name} COMMAND ${TARN_WEB_NODE} ${CMAKE_CURRENT_BINARY_DIR}/${name}.js)
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
    endif()
endfunction()

# tarn_benchmark(NAME SOURCES... [DEPS targets...]): one Google Benchmark executable.
function(tarn_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tarn_flags ${ARG_DEPS} benchmark::benchmark
        benchmark::benchmark_main)
    target_compile_definitions(${name} PRIVATE
        TARN_CORPUS_DIR="${PROJECT_SOURCE_DIR}/../shared/corpus")
endfunction()

# tarn_subdirectories(): adds every direct subfolder that has a CMakeLists.txt, so that a layer
# joins the build by having one.
macro(tarn_subdirectories)
    file(GLOB _tarn_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT _tarn_children)
    foreach(_child IN LISTS _tarn_children)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
            add_subdirectory(${_child})
        endif()
    endforeach()
endmacro()
