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
set(CPACK_PACKAGE_DESCRIPTION
    "LumoRask plant die Termine eines kleinen Büros für Abteilungen und Bereiche, mit Kalender, "
    "Feiertagen, Wiedervorlage und dem Kommandozeilen-Begleiter lumo.")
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
# Qt's own dialogs speak German only with Qt's translations installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
