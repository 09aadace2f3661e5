# One static library per source folder, made of every header and source in it.
# A folder without sources yet becomes an interface library, so its dependents
# still link while the folder fills in.
function(pellor_folder_library folder)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    set(target pellor_${folder})
    file(GLOB sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp"
        "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h"
        "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.qrc")
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    set(has_cpp FALSE)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
            set(has_cpp TRUE)
        endif()
    endforeach()
    if(has_cpp)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${PELLOR_SOURCE_ROOT}" "${PELLOR_GENERATED_ROOT}")
        target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PELLOR_SOURCE_ROOT}" "${PELLOR_GENERATED_ROOT}")
        target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    endif()
endfunction()

# Registers a CTest entry `name` that runs `command...` as every test runs:
# on the offscreen platform, in a fixed locale and time zone, within 300 s.
function(pellor_add_test name)
    add_test(NAME ${name} COMMAND ${ARGN})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;TZ=UTC;QT_LOGGING_RULES=qt.qpa.*=false"
        TIMEOUT 300)
endfunction()

# Every tests/<folder>/<Name>Test.cpp becomes one Qt Test executable registered
# with CTest. It links the folder's library (and so everything below it), the
# shared test support and the runtime folder every test program makes as it
# starts. A test named in PELLOR_TESTS_IN_PARTS is registered by the caller
# instead, as several entries that each run a part of it.
function(pellor_folder_tests folder)
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*Test.cpp")
    foreach(test_source IN LISTS tests)
        get_filename_component(test_name "${test_source}" NAME_WE)
        add_executable(${test_name} "${test_source}")
        target_link_libraries(${test_name} PRIVATE pellor_${folder} pellor_test_support pellor_test_runtime_folder Qt6::Test)
        if(NOT test_name IN_LIST PELLOR_TESTS_IN_PARTS)
            pellor_add_test(${folder}.${test_name} ${test_name})
        endif()
    endforeach()
endfunction()

# Runs a test program in parts: one CTest entry per part, each given the
# program's arguments for it (its functions, or function:row pairs, split by
# "|"). One more entry fails when a function of the program is in no part,
# so a function added later is not silently left out.
function(pellor_test_in_parts folder test_name)
    set(covered)
    foreach(part IN LISTS ARGN)
        string(REPLACE ":" ";" name_and_arguments "${part}")
        list(POP_FRONT name_and_arguments part_name)
        list(JOIN name_and_arguments ":" arguments)
        string(REPLACE "|" ";" arguments "${arguments}")
        pellor_add_test(${folder}.${test_name}.${part_name} ${test_name} ${arguments})
        foreach(argument IN LISTS arguments)
            string(REGEX REPLACE ":.*" "" function "${argument}")
            list(APPEND covered ${function})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES covered)
    list(JOIN covered "," covered)
    add_test(NAME ${folder}.${test_name}.everyFunctionInAPart
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${test_name}> "-DCOVERED=${covered}"
                     -P "${PROJECT_SOURCE_DIR}/cmake/CheckTestParts.cmake")
endfunction()
