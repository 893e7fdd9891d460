# The installed form of the program and its Debian package.
#
#   cmake --install build/default --prefix /usr/local    the program, its files, menu entry, icon
#   cpack --config build/default/CPackConfig.cmake       vantrel_<version>_<arch>.deb
#
# Installed: <prefix>/bin/vantrel; its own word list in <prefix>/share/vantrel, where the program
# looks for it when its own folder holds none; the desktop's menu entry and the program's icon in
# the hicolor sizes; the copyright file and changelog where Debian keeps a package's documents.
# The templates, pictures and built-in texts are compiled into the program, and everything else
# it reads lies in the suite folder it runs in.
include(GNUInstallDirs)

# Folders made by the installation are open to everyone to read, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

set(VT_PACKAGE_NAME vantrel)
set(VT_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(VT_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${VT_PACKAGE_NAME})

install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/src/shell/vntrown.eng DESTINATION ${CMAKE_INSTALL_DATADIR}/${VT_PACKAGE_NAME})
install(FILES ${VT_PACKAGING_DIR}/vantrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${VT_PACKAGING_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        FILES_MATCHING PATTERN "*.png")
install(FILES ${VT_PACKAGING_DIR}/copyright DESTINATION ${VT_DOC_DIR})
install(FILES ${PROJECT_BINARY_DIR}/packaging/vantrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian keeps a package's changelog and manual page compressed, without a time stamp in the
# compressed file.
configure_file(${VT_PACKAGING_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
configure_file(${VT_PACKAGING_DIR}/vantrel.1 ${PROJECT_BINARY_DIR}/packaging/vantrel.1 COPYONLY)
find_program(VT_GZIP gzip REQUIRED)
set(vt_compressed)
foreach(name changelog vantrel.1)
  set(plain ${PROJECT_BINARY_DIR}/packaging/${name})
  add_custom_command(OUTPUT ${plain}.gz COMMAND ${VT_GZIP} -9 -n -f -k ${plain} DEPENDS ${plain}
                     COMMENT "Compressing the package's ${name}")
  list(APPEND vt_compressed ${plain}.gz)
endforeach()
add_custom_target(vt_package_documents ALL DEPENDS ${vt_compressed})
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${VT_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VT_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Vantrel maintainers <maintainers@users.noreply.c-seed-09be1d15.example>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programs the alarms of water network data loggers")
# The long description, below the summary line that CPack puts first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vantrel downloads a data logger's identity, alarm settings and alarm report
over a serial cable, a modem or a pager link, lets the engineer edit every
part of it, and writes it back over the serial link, queues it as SMS
commands for the suite's polling program, or sends it as a command file over
HTTP or FTP. It runs in the folder of the suite whose loggers it programs.")
include(CPack)
