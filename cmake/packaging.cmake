# Installation and packages.
#
# `cmake --install` puts the programs a modeller runs into bin/ and the README
# with the bundled example into share/doc/corvex_series/, under any prefix and
# any DESTDIR. A Windows build puts them side by side at the top of the prefix
# instead, with a short text on running the programs from a Command Prompt: a
# zip is unpacked into one folder. Nothing from the tests, benchmarks or tools
# is installed.
#
# CPack makes the packages from the same rules, named after the project's
# version: a Debian package and a .tar.gz on Linux, a .zip from the Windows
# cross build. Included after every program's folder, so that it finds the
# programs this build makes.
include(GNUInstallDirs)

# A build tree is installed and packaged as it stands: `make install` and cpack
# do not build it first (cmake --install never does). The tests that make the
# packages then never start a build of the tree they run in.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The programs a user runs. One that this build does not make is left out.
set(corvex_programs)
foreach(program IN ITEMS corvex_series corvex_export)
  if(TARGET ${program})
    list(APPEND corvex_programs ${program})
  endif()
endforeach()

if(WIN32)
  set(corvex_install_bindir .)
  set(corvex_install_docdir .)
  set(corvex_extra_docs RUNNING.txt)
else()
  set(corvex_install_bindir ${CMAKE_INSTALL_BINDIR})
  set(corvex_install_docdir ${CMAKE_INSTALL_DOCDIR})
  set(corvex_extra_docs)
endif()

install(TARGETS ${corvex_programs} RUNTIME DESTINATION ${corvex_install_bindir})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${corvex_install_docdir})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${corvex_install_docdir}/examples)
foreach(doc IN LISTS corvex_extra_docs)
  # Lines end with CR LF, as Notepad and the Windows console expect.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${doc}.in ${PROJECT_BINARY_DIR}/${doc}
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/${doc} DESTINATION ${corvex_install_docdir})
endforeach()

set(CORVEX_PACKAGE_CONTACT "corvex_series maintainers"
    CACHE STRING "The maintainer that the packages name")

set(CPACK_PACKAGE_NAME corvex_series)
set(CPACK_PACKAGE_VENDOR corvex_series)
set(CPACK_PACKAGE_CONTACT ${CORVEX_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "time series tables from the snapshot file of a box-model water-quality simulation")
# Lines of at most 80 characters, as a Debian package's description wants.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "corvex_series reads the snapshot file kpr_snp.opt of a box-model water-quality"
       "simulation, asks which water-column and which sediment variable are wanted,"
       "and writes two fixed-column tables of that variable over all boxes and all"
       "snapshot days. corvex_export reads the same files from a command line for"
       "scripts: the variables by name, as CSV at full precision.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

# The archives' names, and the folder they unpack into.
string(TOLOWER ${CMAKE_SYSTEM_NAME} corvex_system)
set(corvex_package_file_name
    corvex_series-${PROJECT_VERSION}-${corvex_system}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_FILE_NAME ${corvex_package_file_name})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
endif()

# Debian: a package name has no underscores. The dependencies are those of the
# programs' shared libraries, found by dpkg-shlibdeps (package dpkg-dev): the C
# and C++ runtime, and the libraries of any program that links more.
set(CPACK_DEBIAN_PACKAGE_NAME corvex-series)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

# What an install of this build holds, for tests/install/check-install, which
# checks an install tree or a package against it.
list(JOIN corvex_programs " " corvex_program_names)
list(JOIN corvex_extra_docs " " corvex_extra_doc_names)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/install-layout.sh CONTENT [[
# What an install of this build holds, for tests/install/check-install.
cmake='@CMAKE_COMMAND@'
cpack='@CMAKE_CPACK_COMMAND@'
objdump='@CMAKE_OBJDUMP@'
emulator='@CMAKE_CROSSCOMPILING_EMULATOR@'
build_dir='@PROJECT_BINARY_DIR@'
source_dir='@PROJECT_SOURCE_DIR@'
programs='@corvex_program_names@'
exe_suffix='@CMAKE_EXECUTABLE_SUFFIX@'
bindir='@corvex_install_bindir@'
docdir='@corvex_install_docdir@'
extra_docs='@corvex_extra_doc_names@'
version='@PROJECT_VERSION@'
package_file_name='@corvex_package_file_name@'
deb_name='@CPACK_DEBIAN_PACKAGE_NAME@'
]] @ONLY)
