# Warnings as errors for our own targets only; Qt's and QCoro's headers come in as system headers.
function(stellacast_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
        -Wno-error=deprecated-declarations -Wno-missing-field-initializers)
endfunction()

# Sources of a layer: every .cpp/.h below the given folders. New files are picked up on the
# next build (CONFIGURE_DEPENDS), so adding a file never needs a CMake edit.
function(stellacast_glob_sources out)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
        list(APPEND result ${found})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# stellacast_add_test(NAME name SOURCES a.cpp ... [LIBS lib ...] [TIMEOUT s] [LABELS l ...])
# One Qt Test executable per test; every test gets private XDG folders from tests/support.
function(stellacast_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE stellacast_test_support Qt6::Test ${T_LIBS})
    stellacast_warnings(${T_NAME})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    # Instrumented code runs two to three times slower: the limits stay limits, not verdicts.
    if(STELLACAST_SANITIZE)
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;STELLACAST_TEST_MEDIA_DIR=${CMAKE_BINARY_DIR}/test-media")
    if(T_LABELS)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()
