# Java classes of the host side. The contract's short method names include methods that
# differ only in their result (dS: a()J and a()V), which Java source cannot declare: such a
# method is written as "obf$<name>" and renamed to <name> in the compiled classes,
# declarations and call sites alike.
find_file(ASM_JAR asm.jar PATHS /usr/share/java NO_DEFAULT_PATH REQUIRED)
find_file(ASM_COMMONS_JAR asm-commons.jar PATHS /usr/share/java NO_DEFAULT_PATH REQUIRED)
find_file(JUNIT_CONSOLE_JAR junit-platform-console-standalone.jar PATHS /usr/share/java
          NO_DEFAULT_PATH REQUIRED)
set(ASM_CLASSPATH ${ASM_JAR}:${ASM_COMMONS_JAR})

set(MELOTRAX_JAVA_DIR ${CMAKE_BINARY_DIR}/java)
set(RENAMER_DIR ${MELOTRAX_JAVA_DIR}/tools)
set(RENAMER_STAMP ${RENAMER_DIR}/MethodRenamer.class)

# add_java_jar(<target> JAR <path> SOURCE_DIRS <dir>... [CLASSPATH <entry>...] [DEPENDS <dep>...])
# Sets <target>_RAW_DIR (classes before renaming, to compile against) in the caller.
function(add_java_jar target)
    cmake_parse_arguments(ARG "" "JAR" "SOURCE_DIRS;CLASSPATH;DEPENDS" ${ARGN})
    set(sources)
    foreach(dir ${ARG_SOURCE_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.java)
        list(APPEND sources ${found})
    endforeach()
    set(raw ${MELOTRAX_JAVA_DIR}/${target}-raw)
    set(renamed ${MELOTRAX_JAVA_DIR}/${target}-classes)
    list(JOIN ARG_CLASSPATH ":" classpath)
    add_custom_command(
        OUTPUT ${ARG_JAR}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${raw} ${renamed}
        COMMAND ${Java_JAVAC_EXECUTABLE} -encoding UTF-8 -Xlint:all,-options -Werror -d ${raw}
                -cp "${classpath}:" ${sources}
        COMMAND ${Java_JAVA_EXECUTABLE} -cp ${ASM_CLASSPATH}:${RENAMER_DIR} MethodRenamer ${raw} ${renamed}
        COMMAND ${Java_JAR_EXECUTABLE} cf ${ARG_JAR} -C ${renamed} .
        DEPENDS ${sources} ${RENAMER_STAMP} ${ARG_DEPENDS}
        COMMENT "Building ${target}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${ARG_JAR})
    set(${target}_RAW_DIR ${raw} PARENT_SCOPE)
endfunction()
