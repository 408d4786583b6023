# add_jni_library(<name> [OUTPUT_DIRECTORY <dir>] SOURCES <src>... [LINKS <lib>...])
# A shared library loaded by the JVM: hidden symbols, exports limited by a version
# script, no undefined symbols left for the loader to find.
function(add_jni_library name)
    cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;LINKS" ${ARGN})
    if(NOT ARG_OUTPUT_DIRECTORY)
        set(ARG_OUTPUT_DIRECTORY ${MELOTRAX_LIB_DIR})
    endif()
    add_library(${name} SHARED ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${JNI_INCLUDE_DIRS})
    target_link_libraries(${name} PRIVATE ${ARG_LINKS})
    set(map ${PROJECT_SOURCE_DIR}/cmake/jni_exports.map)
    target_link_options(${name} PRIVATE
        "LINKER:--version-script=${map}"
        "LINKER:--no-undefined")
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
        LINK_DEPENDS ${map})
endfunction()
