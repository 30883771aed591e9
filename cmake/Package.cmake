# The Debian package (make package): CPack's DEB generator over the install
# tree, with the prefix /usr. Programs are in /usr/bin (ejectgui and ejectsim
# as links to /usr/lib/thermochron, where the front end looks for its
# simulator, media file and help), manual pages in /usr/share/man/man1 and
# the examples in /usr/share/doc/thermochron/examples. The dependencies are
# computed by dpkg-shlibdeps from the programs' shared libraries.
# tests/package/check_package.sh (make check) runs lintian on the result and
# the programs of the unpacked tree.

# --- Documentation that Debian expects of every package ----------------------
set(thermo_package_doc ${CMAKE_BINARY_DIR}/package-doc)
add_custom_command(OUTPUT ${thermo_package_doc}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${thermo_package_doc}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/cmake/package/changelog ${thermo_package_doc}/changelog
  COMMAND ${GZIP_EXECUTABLE} -9nf ${thermo_package_doc}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/package/changelog
  COMMENT "Compressing the package changelog"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${thermo_package_doc}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/package/copyright ${thermo_package_doc}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The changelog's newest entry names the version that is packaged.
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/package/changelog thermo_changelog_top LIMIT_COUNT 1)
if(NOT thermo_changelog_top MATCHES "^thermochron \\(${PROJECT_VERSION}\\) ")
  message(WARNING "cmake/package/changelog does not start with version ${PROJECT_VERSION}: "
                  "add an entry for it before making a package")
endif()

# --- Description: what the toolkit does, program by program of this build ----
string(CONCAT thermo_description
  "Command-line tools and a Qt front end for low-temperature thermochronology:\n"
  "helium produced by alpha decay of U and Th in small grains (apatite,\n"
  "zircon), fission-track and radiation-damage annealing, and step-heating\n"
  "degassing experiments. Each tool reads options and plain-text numeric\n"
  "files (temperature histories, release curves, heating steps), computes one\n"
  "physical quantity and prints fixed-format columns that scripts can parse.\n"
  "\n"
  " - diffage, trapage: He age, ejection factor FT, closure time and\n"
  "   temperature of a spherical grain along a temperature history, with He\n"
  "   trapping or with radiation damage that anneals (Crank-Nicolson);\n"
  " - defrest, lenfrac: fission-track damage left along a history, and the\n"
  "   length or density reduction of tracks formed at one time;\n"
  " - fraccurve, rampinv, rampsim, sizemix: release curves of spheres,\n"
  "   boxes, sheets and bars, step heating to Arrhenius points and back, and\n"
  "   grains made of domains of several sizes;\n"
  " - closetemp, radfit: closure temperature of a cooling grain, and the\n"
  "   radius of the sphere with a given FT;\n"
  " - ejectsim, ejectgui: the alpha-ejection factor FT of grains of many\n"
  "   shapes by Monte Carlo, and its windowed front end.\n")
if(TARGET histpred OR TARGET histinv)
  string(APPEND thermo_description
    " - histpred, histinv: He and fission-track ages of a sample predicted\n"
    "   along a history, and the thermal histories that fit a sample\n"
    "   (reversible-jump Markov chain Monte Carlo).\n")
endif()
if(TARGET histgui)
  string(APPEND thermo_description
    " - histgui: a window over histinv: the sample as a table checked as it is\n"
    "   typed, the constraint boxes drawn on a time-temperature canvas, the run\n"
    "   followed, stopped and resumed, and its figures and tables.\n")
endif()
if(TARGET thermochron_python)
  string(APPEND thermo_description
    " - the thermochron Python module: paths, samples, predictions and\n"
    "   inversions as NumPy arrays (import thermochron; help(thermochron)).\n")
endif()
string(APPEND thermo_description
  "\n"
  "Every program has a manual page; examples are in\n"
  "/usr/share/doc/thermochron/examples.")

# --- CPack --------------------------------------------------------------------
set(THERMO_PACKAGE_MAINTAINER
  "thermochron maintainers <maintainers@users.noreply.c-seed-f6186f4f.example>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME thermochron)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "low-temperature thermochronology: (U-Th)/He, fission tracks, step heating")
# CPack writes the summary as the synopsis line, then this text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${thermo_description}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${THERMO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# "Help" in ejectgui and histgui opens the user guide in Qt Assistant.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt5-assistant)
# The Python module is built for one version of python3 and gives its
# results as NumPy arrays (dpkg-shlibdeps sees neither).
if(TARGET thermochron_python)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${THERMO_PYTHON_DEPENDS}")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
