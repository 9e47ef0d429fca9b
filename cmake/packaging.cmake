# Installation of the two programs (and lumo's helper lumo-exchange), the target that builds only them and
# their data, and the Debian package made by
# `cpack -G DEB` in the build folder. The package's dependencies are those
# that dpkg-shlibdeps finds for the installed executables.
install(TARGETS lumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# What lumo hands the iCalendar forms and the sync to (cli/exchange_handover.h).
install(TARGETS lumo_exchange RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/lumorask)
if(TARGET lumorask)
  install(TARGETS lumorask RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The man pages and the Debian changelog go in compressed, as Debian wants
# them (gzip -9n: no name or time stamp, so that builds repeat); the
# copyright file beside the changelog.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(LUMO_PACKAGE_FILES_DIR ${CMAKE_BINARY_DIR}/package-files)
set(LUMO_COMPRESSED_FILES)
foreach(source data/man/lumo.1 data/man/lumorask.1 cmake/debian/changelog)
  get_filename_component(name ${source} NAME)
  set(compressed ${LUMO_PACKAGE_FILES_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMO_PACKAGE_FILES_DIR}
    COMMAND sh -c "${GZIP_PROGRAM} -9n -c \"$1\" >\"$2\"" gzip ${CMAKE_SOURCE_DIR}/${source}
            ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND LUMO_COMPRESSED_FILES ${compressed})
endforeach()
add_custom_target(package_files ALL DEPENDS ${LUMO_COMPRESSED_FILES})
install(FILES ${LUMO_PACKAGE_FILES_DIR}/lumo.1.gz ${LUMO_PACKAGE_FILES_DIR}/lumorask.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${LUMO_PACKAGE_FILES_DIR}/changelog.gz cmake/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumorask)

# `programs`: what run.sh starts, without the tests and benchmarks.
add_custom_target(programs)
foreach(target lumo lumo_exchange lumorask calendar_definition program_icons)
  if(TARGET ${target})
    add_dependencies(programs ${target})
  endif()
endforeach()

set(CPACK_PACKAGE_NAME lumorask)
set(CPACK_PACKAGE_VENDOR "LumoRask")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Terminplaner für Abteilungen und Bereiche mit eigenem Kalender")
# One string: the lines of the long description, each under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "LumoRask plant die Termine eines kleinen Büros für Abteilungen und Bereiche,\n\
mit Kalender, Feiertagen, Wiedervorlage und dem Kommandozeilen-Begleiter lumo.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "LumoRask <info@lumorask.de>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://lumorask.de/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sync opens libcurl at run time, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4")
# Qt's own dialogs speak German only with Qt's translations installed; on a
# Wayland desktop the program runs natively with Qt's Wayland platform
# (without it, through XWayland).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
include(CPack)
