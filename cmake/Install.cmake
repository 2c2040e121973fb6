# What `cmake --install` puts where, and how CPack turns the same tree into a Debian package.
# The package placeholders below are cache variables so that a release can name its real
# maintainer, homepage and id without editing this file.

include(GNUInstallDirs)

set(DBBACKUP_APP_ID "org.example.dbbackup" CACHE STRING
    "Reverse-DNS id of the desktop entry and the AppStream component")
set(DBBACKUP_DEVELOPER "dbbackup maintainers" CACHE STRING "Who makes the program")
set(DBBACKUP_MAINTAINER "dbbackup maintainers <maintainers@dbbackup.example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(DBBACKUP_HOMEPAGE "https://dbbackup.example.org/" CACHE STRING "Project homepage")

set(packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(packaging_build ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS dbbackup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS dbbackup_pings LIBRARY DESTINATION ${DBBACKUP_PINGS_MODULE_DIR})

install(FILES ${packaging_source}/dbbackup.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${DBBACKUP_APP_ID}.desktop)

configure_file(${packaging_source}/dbbackup.metainfo.xml.in
    ${packaging_build}/${DBBACKUP_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_build}/${DBBACKUP_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Templates for a backup and for a restore drill without a window, one instance per settings
# file; none is enabled. systemd reads user units below /usr/lib and /usr/local/lib alike.
install(FILES "${packaging_source}/dbbackup-backup@.service" "${packaging_source}/dbbackup-backup@.timer"
    "${packaging_source}/dbbackup-verify@.service" "${packaging_source}/dbbackup-verify@.timer"
    DESTINATION lib/systemd/user)

# The drawing is the SVG; the fixed sizes are rendered from it so that the two never drift apart.
set(icon_theme ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${packaging_source}/dbbackup.svg DESTINATION ${icon_theme}/scalable/apps)

set(generated_files)
find_program(DBBACKUP_RSVG_CONVERT rsvg-convert)
if(DBBACKUP_RSVG_CONVERT)
    foreach(size 64 128)
        set(png ${packaging_build}/icons/${size}x${size}/dbbackup.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_build}/icons/${size}x${size}
            COMMAND ${DBBACKUP_RSVG_CONVERT} --width=${size} --height=${size}
                    --output=${png} ${packaging_source}/dbbackup.svg
            DEPENDS ${packaging_source}/dbbackup.svg
            COMMENT "Rendering the ${size}x${size} icon"
            VERBATIM)
        list(APPEND generated_files ${png})
        install(FILES ${png} DESTINATION ${icon_theme}/${size}x${size}/apps)
    endforeach()
else()
    message(WARNING "rsvg-convert (Debian package librsvg2-bin) not found: "
                    "the PNG icons are left out of the install")
endif()

# Debian wants the manual page and the changelog compressed with gzip -9n (no name, no time
# stamp), so that the package is the same from build to build.
find_program(DBBACKUP_GZIP gzip REQUIRED)
function(dbbackup_gzipped template output)
    configure_file(${template} ${output} @ONLY)
    add_custom_command(OUTPUT ${output}.gz
        COMMAND ${DBBACKUP_GZIP} -9nkf ${output}
        DEPENDS ${output}
        VERBATIM)
    set(generated_files ${generated_files} ${output}.gz PARENT_SCOPE)
endfunction()

dbbackup_gzipped(${packaging_source}/dbbackup.1.in ${packaging_build}/dbbackup.1)
install(FILES ${packaging_build}/dbbackup.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

dbbackup_gzipped(${packaging_source}/changelog.in ${packaging_build}/changelog)
configure_file(${packaging_source}/copyright.in ${packaging_build}/copyright @ONLY)
install(FILES ${packaging_build}/changelog.gz ${packaging_build}/copyright
    DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_custom_target(dbbackup_install_files ALL DEPENDS ${generated_files})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dbbackup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${DBBACKUP_DEVELOPER})
set(CPACK_PACKAGE_CONTACT ${DBBACKUP_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "back up and restore Firebird databases from a small window")
set(CPACK_PACKAGE_DESCRIPTION
"A single window (in Russian) for a Firebird 3 or 4 database administrator. It
backs up a database of a Firebird server into a time-stamped .gbk file on
that server, on a button press, once a day at a chosen time or again and
again after a chosen interval; it restores a local .gbk file into a new
database through the Firebird server of this machine; and it switches the
user indexes of a database off and on again, so that the server rebuilds
them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DBBACKUP_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DBBACKUP_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps finds what the program is linked with (Qt Widgets and what it pulls in); the
# Firebird client is opened with dlopen when the program first talks to a server, so no tool can
# see it and it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's texts fit their designed bounds in Liberation Sans (the metrics of the face the
# window was drawn with); in the DejaVu Sans that a bare system falls back to they are cut.
# Debian 13 folds Liberation 2 into fonts-liberation.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfbclient2, fonts-liberation2 | fonts-liberation (>= 1:2)")
# A restore goes through the Firebird server of the machine the window runs on: Debian 12's is
# 3.0, Debian 13's 4.0.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server | firebird4.0-server")
include(CPack)
