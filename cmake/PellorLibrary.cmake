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

# Every tests/<folder>/<Name>Test.cpp becomes one Qt Test executable registered
# with CTest. It links the folder's library (and so everything below it) and the
# shared test support.
function(pellor_folder_tests folder)
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*Test.cpp")
    foreach(test_source IN LISTS tests)
        get_filename_component(test_name "${test_source}" NAME_WE)
        add_executable(${test_name} "${test_source}")
        target_link_libraries(${test_name} PRIVATE pellor_${folder} pellor_test_support Qt6::Test)
        add_test(NAME ${folder}.${test_name} COMMAND ${test_name})
        set_tests_properties(${folder}.${test_name} PROPERTIES
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=en_US.UTF-8;LC_ALL=en_US.UTF-8;TZ=UTC;QT_LOGGING_RULES=qt.qpa.*=false"
            TIMEOUT 300)
    endforeach()
endfunction()
