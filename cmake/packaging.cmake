# The portable package: `cpack` in the build folder writes
# ivrdesk-<version>-linux-x86_64.tar.gz, one folder holding the program folder as the build
# assembles it (executables, read-only data, and fresh user data: catalogue, the delivered
# libraries, the ogm folders), a .desktop file with its icon, and the Qt libraries and plugins the
# executables need, so that it runs wherever it is unpacked.

set(IVR_PACKAGE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/packaging)

# The executables find the bundled libraries beside them. An RPATH (not a RUNPATH) also serves
# the libraries and plugins loaded later, which carry no search path of their own.
# The executables in the build tree carry the same search path: left to itself, CMake would
# give them one of empty entries (room for the packaged one to be written in later), and an
# empty entry makes the loader look in whatever folder the program is started from.
set_target_properties(ivrdesk ivrdesk-cli PROPERTIES
    INSTALL_RPATH "$ORIGIN/lib"
    BUILD_WITH_INSTALL_RPATH ON)
target_link_options(ivrdesk PRIVATE LINKER:--disable-new-dtags)
target_link_options(ivrdesk-cli PRIVATE LINKER:--disable-new-dtags)

install(TARGETS ivrdesk ivrdesk-cli RUNTIME DESTINATION .)
install(TARGETS ivrdesk_playback ivrdesk_audiotools ivrdesk_archive LIBRARY DESTINATION lib)
install(DIRECTORY ${IVR_PROGRAM_FOLDER}/tone DESTINATION .)
install(DIRECTORY ${IVR_PROGRAM_FOLDER}/config/ DESTINATION config
    FILES_MATCHING PATTERN "config.ini" PATTERN "*.lng")
install(FILES ${IVR_PACKAGE_SOURCE}/ivrdesk.desktop ${IVR_PACKAGE_SOURCE}/ivrdesk.svg
    DESTINATION .)
install(PROGRAMS ${IVR_PACKAGE_SOURCE}/register-desktop-entry.sh DESTINATION .)

# User data of a new installation, made afresh so that nothing edited in the build's own
# program folder ends up in the package.
install(CODE "
    execute_process(
        COMMAND \"${CMAKE_COMMAND}\"
            \"-DPROGRAM_FOLDER=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\"
            \"-DDATA_DIR=${CMAKE_SOURCE_DIR}/data\"
            \"-DMAKE_CATALOGUE=$<TARGET_FILE:ivrdesk_makecatalogue>\"
            -P \"${CMAKE_SOURCE_DIR}/data/installuserdata.cmake\"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR \"The user data of the package could not be created\")
    endif()
")

# Qt and libarchive: the plugins the windows use and every library they, the executables and the
# program's modules need, except the system's own (C and C++ runtime, X, OpenGL, fonts, sound,
# GLib), which a desktop has.
set(IVR_QT_PLUGINS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
set(IVR_BUNDLED_PLUGIN_FOLDERS platforms xcbglintegrations platforminputcontexts imageformats
    iconengines sqldrivers multimedia)
foreach(folder ${IVR_BUNDLED_PLUGIN_FOLDERS})
    install(DIRECTORY ${IVR_QT_PLUGINS}/${folder} DESTINATION plugins OPTIONAL)
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/qt.conf "[Paths]\nPrefix=.\nPlugins=plugins\n")
install(FILES ${CMAKE_BINARY_DIR}/packaging/qt.conf DESTINATION .)

install(CODE "
    set(prefix \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(GLOB_RECURSE plugins \"\${prefix}/plugins/*.so\" \"\${prefix}/lib/libivrdesk_*.so\")
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES \"\${prefix}/ivrdesk\" \"\${prefix}/ivrdesk-cli\"
        MODULES \${plugins}
        RESOLVED_DEPENDENCIES_VAR libraries
        UNRESOLVED_DEPENDENCIES_VAR unresolved
        POST_INCLUDE_REGEXES
            \"libQt6\" \"libicu\" \"libdouble-conversion\" \"libb2\\\\.\" \"libpcre2-16\"
            \"libarchive\\\\.so\" \"libmd4c\" \"libxkbcommon\"
            \"libxcb-(icccm|image|keysyms|render-util|cursor|util|xkb|xinput)\"
            \"libespeak-ng\" \"libpcaudio\" \"libsonic\"
        POST_EXCLUDE_REGEXES \".*\")
    file(INSTALL \${libraries} DESTINATION \"\${prefix}/lib\" FOLLOW_SYMLINK_CHAIN)
")

# Spoken placeholders: espeak-ng's library is bundled above (few desktops have it); its data
# goes beside the executables, where audio/speech.cpp looks first: the phoneme tables, the
# language definitions and the dictionaries of the three voices (English, Mandarin, Cantonese).
find_path(IVR_ESPEAK_DATA phontab PATHS ${ESPEAK_NG_LIBDIR} ${ESPEAK_NG_PREFIX}/share
    PATH_SUFFIXES espeak-ng-data NO_DEFAULT_PATH REQUIRED)
install(FILES
    ${IVR_ESPEAK_DATA}/phondata ${IVR_ESPEAK_DATA}/phondata-manifest ${IVR_ESPEAK_DATA}/phonindex
    ${IVR_ESPEAK_DATA}/phontab ${IVR_ESPEAK_DATA}/intonations
    ${IVR_ESPEAK_DATA}/en_dict ${IVR_ESPEAK_DATA}/cmn_dict ${IVR_ESPEAK_DATA}/yue_dict
    DESTINATION espeak-ng-data)
install(DIRECTORY ${IVR_ESPEAK_DATA}/lang ${IVR_ESPEAK_DATA}/voices DESTINATION espeak-ng-data)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME ivrdesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ivrdesk")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Voice menu configuration for small telephone exchanges")
set(CPACK_PACKAGE_FILE_NAME ivrdesk-${PROJECT_VERSION}-linux-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
