# Java helpers of ours (the interactions engine, the resident compiler):
# their sources compiled with the JDK's javac into a jar in the build tree's
# share/kestova/, where the program finds it beside its build, and installed
# under the prefix's share/kestova/, where it finds it once installed.
find_package(Java 17 REQUIRED COMPONENTS Development)
include(GNUInstallDirs)
set(KESTOVA_BUILD_SHARE_DIR ${CMAKE_BINARY_DIR}/share/kestova)

# The frames every helper speaks, compiled into each helper's jar.
set(KESTOVA_JAVA_FRAMES ${CMAKE_CURRENT_LIST_DIR}/../src/output/java/io/kestova/frames/Frames.java)

# kestova_java_helper(TARGET JAR [EXPORTS MODULE/PACKAGE...] [PREMAIN CLASS] SOURCES SOURCE...)
# Builds the .java sources (relative to the calling folder) and the frames
# into JAR, a file name, as target TARGET. EXPORTS opens packages the JDK
# does not export (javac's own classes) to the helper; such a helper is
# built for the JDK that builds it, since --release hides them. PREMAIN
# names the class that a JVM started with -javaagent:JAR runs before its
# main class.
function(kestova_java_helper target jar)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PREMAIN" "EXPORTS;SOURCES")
  list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  list(APPEND sources ${KESTOVA_JAVA_FRAMES})
  set(release --release 17)
  set(exports)
  foreach(package IN LISTS arg_EXPORTS)
    set(release)
    list(APPEND exports --add-exports ${package}=ALL-UNNAMED)
  endforeach()
  set(classes ${CMAKE_CURRENT_BINARY_DIR}/${target}_classes)
  set(out ${KESTOVA_BUILD_SHARE_DIR}/${jar})
  set(manifest)
  if(arg_PREMAIN)
    set(manifest_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.mf)
    file(WRITE ${manifest_file} "Premain-Class: ${arg_PREMAIN}\n")
    set(manifest --manifest ${manifest_file})
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${classes}
    COMMAND ${Java_JAVAC_EXECUTABLE} ${release} ${exports} -Xlint:all -Werror -encoding UTF-8 -d ${classes} ${sources}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTOVA_BUILD_SHARE_DIR}
    COMMAND ${Java_JAR_EXECUTABLE} --create --file ${out} ${manifest} -C ${classes} .
    DEPENDS ${sources}
    COMMENT "Building the Java helper ${jar}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/kestova)
endfunction()
