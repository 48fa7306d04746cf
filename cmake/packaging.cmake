# Two packages from one build, each made by `cpack -G <generator>` in the build folder:
#
# - TGZ, the portable copy: ivrdesk-<version>-linux-x86_64.tar.gz, one folder holding the program
#   folder as the build assembles it (executables, read-only data, and fresh user data:
#   catalogue, the delivered libraries, the ogm folders), a .desktop file with its icon, and the
#   Qt libraries and plugins the executables need, so that it runs wherever it is unpacked and
#   keeps its data beside itself. Install component "portable".
# - DEB, the installed program: ivrdesk_<version>_amd64.deb, the executables and modules in
#   /usr/lib/ivrdesk with links in /usr/bin, the delivered data in /usr/share/ivrdesk (copied
#   into each user's $XDG_DATA_HOME/ivrdesk on the first start: settings/programfolderchoice.h),
#   the desktop entry, icon, AppStream metainfo, manual pages and bash completion; the libraries
#   come from the distribution through its dependencies. Install component "deb".

set(IVR_PACKAGE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/packaging)
set(IVR_PACKAGE_BUILD ${CMAKE_BINARY_DIR}/packaging)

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

# Who makes the packages, and when this version was made: the last commit's time, so that a
# package built again from the same sources says the same (SOURCE_DATE_EPOCH wins when set).
set(IVR_MAINTAINER "ivrdesk maintainers <maintainers@ivrdesk.org>")
set(IVR_APPSTREAM_ID org.ivrdesk.ivrdesk)
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git log -1 --format=%ct
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
        OUTPUT_VARIABLE IVR_COMMIT_TIME OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(IVR_COMMIT_TIME MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${IVR_COMMIT_TIME})
    endif()
endif()
string(TIMESTAMP IVR_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP IVR_RELEASE_YEAR "%Y" UTC)
string(TIMESTAMP IVR_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)

# ---------------------------------------------------------------------------------------------
# The portable copy.

install(TARGETS ivrdesk ivrdesk-cli RUNTIME DESTINATION . COMPONENT portable)
install(TARGETS ivrdesk_playback ivrdesk_audiotools ivrdesk_archive
    LIBRARY DESTINATION lib COMPONENT portable)
install(DIRECTORY ${IVR_PROGRAM_FOLDER}/tone DESTINATION . COMPONENT portable)
install(DIRECTORY ${IVR_PROGRAM_FOLDER}/config/ DESTINATION config COMPONENT portable
    FILES_MATCHING PATTERN "config.ini" PATTERN "*.lng")
install(FILES ${IVR_PACKAGE_SOURCE}/ivrdesk.desktop ${IVR_PACKAGE_SOURCE}/ivrdesk.svg
    DESTINATION . COMPONENT portable)
install(PROGRAMS ${IVR_PACKAGE_SOURCE}/register-desktop-entry.sh DESTINATION . COMPONENT portable)

# User data of a new installation, made afresh so that nothing edited in the build's own
# program folder ends up in a package. Folder: the program folder's path below the prefix.
function(ivr_install_user_data folder component)
    install(CODE "
        execute_process(
            COMMAND \"${CMAKE_COMMAND}\"
                \"-DPROGRAM_FOLDER=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}\"
                \"-DDATA_DIR=${CMAKE_SOURCE_DIR}/data\"
                \"-DMAKE_CATALOGUE=$<TARGET_FILE:ivrdesk_makecatalogue>\"
                -P \"${CMAKE_SOURCE_DIR}/data/installuserdata.cmake\"
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR \"The user data of the package could not be created\")
        endif()
    " COMPONENT ${component})
endfunction()
ivr_install_user_data(. portable)

# Qt and libarchive: the plugins the windows use and every library they, the executables and the
# program's modules need, except the system's own (C and C++ runtime, X, OpenGL, fonts, sound,
# GLib), which a desktop has.
set(IVR_QT_PLUGINS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})
set(IVR_BUNDLED_PLUGIN_FOLDERS platforms xcbglintegrations platforminputcontexts imageformats
    iconengines sqldrivers multimedia)
foreach(folder ${IVR_BUNDLED_PLUGIN_FOLDERS})
    install(DIRECTORY ${IVR_QT_PLUGINS}/${folder} DESTINATION plugins OPTIONAL
        COMPONENT portable)
endforeach()
file(WRITE ${IVR_PACKAGE_BUILD}/qt.conf "[Paths]\nPrefix=.\nPlugins=plugins\n")
install(FILES ${IVR_PACKAGE_BUILD}/qt.conf DESTINATION . COMPONENT portable)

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
" COMPONENT portable)

# Spoken placeholders: espeak-ng's library is bundled above (few desktops have it); its data
# goes beside the executables, where audio/speech.cpp looks first: the phoneme tables, the
# language definitions and the dictionaries of the three voices (English, Mandarin, Cantonese).
find_path(IVR_ESPEAK_DATA phontab PATHS ${ESPEAK_NG_LIBDIR} ${ESPEAK_NG_PREFIX}/share
    PATH_SUFFIXES espeak-ng-data NO_DEFAULT_PATH REQUIRED)
install(FILES
    ${IVR_ESPEAK_DATA}/phondata ${IVR_ESPEAK_DATA}/phondata-manifest ${IVR_ESPEAK_DATA}/phonindex
    ${IVR_ESPEAK_DATA}/phontab ${IVR_ESPEAK_DATA}/intonations
    ${IVR_ESPEAK_DATA}/en_dict ${IVR_ESPEAK_DATA}/cmn_dict ${IVR_ESPEAK_DATA}/yue_dict
    DESTINATION espeak-ng-data COMPONENT portable)
install(DIRECTORY ${IVR_ESPEAK_DATA}/lang ${IVR_ESPEAK_DATA}/voices DESTINATION espeak-ng-data
    COMPONENT portable)

# ---------------------------------------------------------------------------------------------
# The Debian package. Paths below the prefix /usr; IVR_INSTALLED_PROGRAM and IVR_INSTALLED_DATA
# are set beside the core, which finds the data from the executables' folder.

install(TARGETS ivrdesk ivrdesk-cli RUNTIME DESTINATION ${IVR_INSTALLED_PROGRAM} COMPONENT deb)
install(TARGETS ivrdesk_playback ivrdesk_audiotools ivrdesk_archive
    LIBRARY DESTINATION ${IVR_INSTALLED_PROGRAM}/lib COMPONENT deb)
file(MAKE_DIRECTORY ${IVR_PACKAGE_BUILD}/bin)
foreach(program ivrdesk ivrdesk-cli)
    file(RELATIVE_PATH target /usr/bin /usr/${IVR_INSTALLED_PROGRAM}/${program})
    file(CREATE_LINK ${target} ${IVR_PACKAGE_BUILD}/bin/${program} SYMBOLIC)
    install(FILES ${IVR_PACKAGE_BUILD}/bin/${program} DESTINATION bin COMPONENT deb)
endforeach()

install(DIRECTORY ${IVR_PROGRAM_FOLDER}/tone DESTINATION ${IVR_INSTALLED_DATA} COMPONENT deb)
install(DIRECTORY ${IVR_PROGRAM_FOLDER}/config/ DESTINATION ${IVR_INSTALLED_DATA}/config
    COMPONENT deb FILES_MATCHING PATTERN "config.ini" PATTERN "*.lng")
ivr_install_user_data(${IVR_INSTALLED_DATA} deb)

install(FILES ${IVR_PACKAGE_SOURCE}/ivrdesk.desktop DESTINATION share/applications COMPONENT deb)
install(FILES ${IVR_PACKAGE_SOURCE}/ivrdesk.svg DESTINATION share/icons/hicolor/scalable/apps
    COMPONENT deb)
configure_file(${IVR_PACKAGE_SOURCE}/ivrdesk.metainfo.xml.in
    ${IVR_PACKAGE_BUILD}/${IVR_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${IVR_PACKAGE_BUILD}/${IVR_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo
    COMPONENT deb)
# Tab completion, written by the program from the table its parsing and help come from.
set(IVR_COMPLETION ${IVR_PACKAGE_BUILD}/completion/ivrdesk-cli)
add_custom_command(
    OUTPUT ${IVR_COMPLETION}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:ivrdesk-cli> -DOUTPUT=${IVR_COMPLETION}
        -P ${IVR_PACKAGE_SOURCE}/completion.cmake
    # The program starts on its program folder, so the data is assembled first.
    DEPENDS ivrdesk-cli ivrdesk_data ${IVR_PACKAGE_SOURCE}/completion.cmake
    COMMENT "Writing the bash completion of ivrdesk-cli"
    VERBATIM)
add_custom_target(ivrdesk_completion ALL DEPENDS ${IVR_COMPLETION})
install(FILES ${IVR_COMPLETION} DESTINATION share/bash-completion/completions COMPONENT deb)

# The manual pages, made from --help at every build of the programs, so they never drift.
find_program(IVR_GZIP gzip REQUIRED)
set(IVR_MANUAL_PAGES "")
foreach(pair ivrdesk:ivrdesk-cli ivrdesk-cli:ivrdesk)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 program)
    list(GET pair 1 other)
    set(page ${IVR_PACKAGE_BUILD}/man/${program}.1.gz)
    add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
            -DSEE_ALSO=${other} -DOUTPUT=${page} -DGZIP=${IVR_GZIP}
            -P ${IVR_PACKAGE_SOURCE}/manpage.cmake
        DEPENDS ${program} ivrdesk_data ${IVR_PACKAGE_SOURCE}/manpage.cmake
        COMMENT "Writing the manual page of ${program}"
        VERBATIM)
    list(APPEND IVR_MANUAL_PAGES ${page})
endforeach()
add_custom_target(ivrdesk_manpages ALL DEPENDS ${IVR_MANUAL_PAGES})
install(FILES ${IVR_MANUAL_PAGES} DESTINATION share/man/man1 COMPONENT deb)

# What Debian wants beside every package: the copyright, and the changelog, compressed without
# a name or time inside so the same sources give the same bytes.
configure_file(${IVR_PACKAGE_SOURCE}/copyright.in ${IVR_PACKAGE_BUILD}/doc/copyright @ONLY)
configure_file(${IVR_PACKAGE_SOURCE}/changelog.in ${IVR_PACKAGE_BUILD}/doc/changelog @ONLY)
execute_process(COMMAND ${IVR_GZIP} -9nf ${IVR_PACKAGE_BUILD}/doc/changelog
    RESULT_VARIABLE gzipResult)
if(NOT gzipResult EQUAL 0)
    message(FATAL_ERROR "The changelog could not be compressed")
endif()
# The README says where the data lives and how to go from nothing to a set on a stick.
configure_file(${CMAKE_SOURCE_DIR}/README.md ${IVR_PACKAGE_BUILD}/doc/README.md COPYONLY)
execute_process(COMMAND ${IVR_GZIP} -9nf ${IVR_PACKAGE_BUILD}/doc/README.md
    RESULT_VARIABLE gzipResult)
if(NOT gzipResult EQUAL 0)
    message(FATAL_ERROR "The README could not be compressed")
endif()
install(FILES ${IVR_PACKAGE_BUILD}/doc/copyright ${IVR_PACKAGE_BUILD}/doc/changelog.gz
    ${IVR_PACKAGE_BUILD}/doc/README.md.gz DESTINATION share/doc/ivrdesk COMPONENT deb)

# ---------------------------------------------------------------------------------------------
# CPack: one set of variables; cmake/packaging/generator.cmake picks the component and layout
# of the generator that runs.

set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_NAME ivrdesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ivrdesk")
set(CPACK_PACKAGE_CONTACT ${IVR_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "voice menu configuration for small telephone exchanges")
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_PROJECT_CONFIG_FILE ${IVR_PACKAGE_BUILD}/generator.cmake)
set(IVR_PACKAGE_BUILD_FOLDER ${CMAKE_BINARY_DIR})
configure_file(${IVR_PACKAGE_SOURCE}/generator.cmake.in ${IVR_PACKAGE_BUILD}/generator.cmake @ONLY)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${IVR_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "IVR Desk configures the voice menu (IVR) of a small telephone exchange and
writes it out as a voice file set: a folder of MP3 files whose names encode
the menu, the key operations and the exchange's settings. It keeps several
named voice libraries, each user's in that user's own data folder, and comes
with ivrdesk-cli, which does the same work from scripts.")
# The shared libraries the executables and modules link give most dependencies; what the program
# loads by name at run time does not show there: the GStreamer elements of prompt conversion
# (decodebin, audioconvert, audioresample, appsrc and appsink from -base; lamemp3enc, the
# decoders of WAV and FLAC from -good, of AIFF and AAC from -bad, of WMA from -ugly and -libav),
# espeak-ng's voices, Qt's SQLite driver for the catalogue
# and the back end of Qt Multimedia for Play (on GStreamer, in libqt6multimedia6 itself, which the
# playback module links; it plays through playbin from -base and the desktop's sound server from
# -good).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, "
    "gstreamer1.0-plugins-ugly, gstreamer1.0-libav, espeak-ng-data, libqt6sql6-sqlite")
# Tab completion of ivrdesk-cli needs the completion framework.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
include(CPack)
