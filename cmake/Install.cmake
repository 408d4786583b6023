# Where an installed system's JVM finds the libraries without -Djava.library.path:
# Debian's default java.library.path holds /usr/lib/<multiarch>/jni. The host classes'
# jar goes beside the other Java libraries. Included last, so every library target
# (the desktop library too, on branches that add it) is defined by then.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(MELOTRAX_INSTALL_JNI_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/jni)
else()
    set(MELOTRAX_INSTALL_JNI_DIR lib/jni)
endif()
set(MELOTRAX_INSTALL_JAVA_DIR share/java)

set(installed_libraries Sonelle Ripwell Discwright Cinelet Pagelet)
# Shared by libCinelet and libPagelet, found beside them through $ORIGIN.
if(TARGET desktop)
    list(APPEND installed_libraries desktop)
endif()
install(TARGETS ${installed_libraries}
        LIBRARY DESTINATION ${MELOTRAX_INSTALL_JNI_DIR} COMPONENT runtime)
install(FILES ${HOST_JAR} DESTINATION ${MELOTRAX_INSTALL_JAVA_DIR} RENAME melotrax-host.jar
        COMPONENT runtime)

# ./dev package: one .deb whose dependencies dpkg-shlibdeps reads off the libraries, with
# the GStreamer plugins that libCinelet names at run time (platform/movie/RequiredElements.cpp,
# which says at start which one is missing). Depends: what every movie load needs (playbin,
# appsrc; the sound output). Recommends: what pictures, formats and http: need, as a
# complete desktop has them (Debian's policy: strong, but not needed for every use).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME libmelotrax-jni)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_CONTACT "Melotrax native layer maintainers <native@melotrax.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Native media layer of the Melotrax player (JNI libraries and host classes)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION java)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-pulseaudio")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-gtk3, gstreamer1.0-libav, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
