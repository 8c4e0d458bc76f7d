# What `cmake --install` puts in place, and the packages CPack makes of it:
# a .deb and an .rpm on Linux, a .zip on Windows.
include(GNUInstallDirs)

if(WIN32)
  # Everything side by side, as a Windows user unpacks it anywhere.
  install(TARGETS layerstamp RUNTIME DESTINATION .)
  # The Windows manual, in Windows's own words, as plain text with CR LF
  # line ends, which any Windows editor shows.
  add_custom_command(
    OUTPUT layerstamp.txt
    COMMAND sh -c "sed 's/$/\\r/' \"$0\" > layerstamp.txt" ${CMAKE_SOURCE_DIR}/doc/layerstamp-windows.txt
    DEPENDS doc/layerstamp-windows.txt
    VERBATIM)
  add_custom_target(manual_text ALL DEPENDS layerstamp.txt)
  install(FILES ${CMAKE_BINARY_DIR}/layerstamp.txt LICENSE DESTINATION .)
else()
  install(TARGETS layerstamp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # gzip -n leaves out the name and time, so that the same page gives the same bytes.
  foreach(doc layerstamp.1 changelog)
    add_custom_command(
      OUTPUT ${doc}.gz
      COMMAND sh -c "gzip -9nc \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/doc/${doc} ${doc}.gz
      DEPENDS doc/${doc}
      VERBATIM)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS layerstamp.1.gz changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/layerstamp.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES doc/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The shell completions, where bash-completion and zsh look for them.
  install(FILES completions/layerstamp.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME layerstamp)
  install(FILES completions/_layerstamp DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  # What lintian is to take as no fault, and why: the .deb's alone.
  install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME layerstamp)
endif()

set(CPACK_PACKAGE_NAME layerstamp)
set(CPACK_PACKAGE_VENDOR "layerstamp developers")
# Who maintains the packages, as "Name <address>": a packager who ships
# them names themselves (-DLAYERSTAMP_MAINTAINER=...), and release.sh says
# which it used. The default names the project; its address is a
# placeholder until the project has one of its own, which release.sh warns of.
set(LAYERSTAMP_MAINTAINER "layerstamp developers <layerstamp@example.org>"
    CACHE STRING "The maintainer that the .deb and the .rpm name, as 'Name <address>'")
set(CPACK_PACKAGE_CONTACT "${LAYERSTAMP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stamp a layer name onto copies of DOS text files")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "layerstamp reads the control list specfil.lst in the current directory:\n"
       "a layer name, then pairs of an input and an output file name. Each\n"
       "output becomes one line holding the layer name, followed by the input's\n"
       "text, all with CR LF line ends, as DOS text. A pair's own input is\n"
       "never overwritten, even when the list names it as its output, and a\n"
       "list whose names do not pair up runs no pair.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "layerstamp-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "layerstamp-${PROJECT_VERSION}-windows-x86_64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB RPM)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Linked against the system's libraries, as Debian wants a package to be,
  # the program depends on the versions it was linked with.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
  set(CPACK_RPM_PACKAGE_LICENSE MIT)
  set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
  set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  # The same sources make the same package: the build time is the last
  # commit's (SOURCE_DATE_EPOCH), and no host name is recorded.
  string(CONCAT CPACK_RPM_SPEC_MORE_DEFINE
         "%define use_source_date_epoch_as_buildtime 1\n"
         "%define clamp_mtime_to_source_date_epoch 1\n"
         "%define _buildhost reproducible")
  # The rpm's %changelog is the project's own, from doc/changelog.
  execute_process(COMMAND awk -f ${CMAKE_SOURCE_DIR}/cmake/rpm-changelog.awk
                          ${CMAKE_SOURCE_DIR}/doc/changelog
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/rpm-changelog COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_RPM_CHANGELOG_FILE ${CMAKE_BINARY_DIR}/rpm-changelog)
  # The directories that the system's own packages own.
  set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
      /usr/share/man /usr/share/man/man1 /usr/share/doc /usr/share/bash-completion
      /usr/share/bash-completion/completions /usr/share/zsh /usr/share/zsh/vendor-completions
      /usr/share/lintian /usr/share/lintian/overrides)
  # The licence marked as one, and lintian's overrides left to the .deb.
  set(CPACK_RPM_USER_FILELIST "%license /usr/share/doc/layerstamp/copyright"
      "%exclude /usr/share/lintian/overrides/layerstamp")
endif()
include(CPack)
