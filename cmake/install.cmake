# What `cmake --install` puts where, and the Debian package CPack makes of it
# (`cpack -G DEB` in the build directory).

# Every program of the suite that this build has, with its manual page.
set(vx_installed_programs varnox vxmend vxshow vxsite vxsynth vxauto vxtab)
foreach(program ${vx_installed_programs})
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(EXISTS ${CMAKE_SOURCE_DIR}/docs/man/${program}.1)
    install(FILES ${CMAKE_SOURCE_DIR}/docs/man/${program}.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# varnox's help file, found from any directory that has none of its own.
install(FILES ${CMAKE_SOURCE_DIR}/analysis/varnox.hlp DESTINATION ${CMAKE_INSTALL_DATADIR}/varnox)

set(CPACK_PACKAGE_NAME varnox)
set(CPACK_PACKAGE_VENDOR "VARNOX")
set(CPACK_PACKAGE_CONTACT "VARNOX developers <varnox@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reduction of IPS-42 ionosonde day files")
set(CPACK_PACKAGE_DESCRIPTION
    "Programs to look at the ionograms of IPS-42 ionosonde day files and scale the standard
ionospheric parameters on them with cursors (varnox), to check and repair damaged day files
(vxmend), list their headers (vxshow), set their station numbers (vxsite) and make
synthetic day files (vxsynth).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The shared libraries the programs link (libc6, libstdc++6, libpng16-16,
# libsdl2-2.0-0, libcairo2 for vxtab) become the package's dependencies
# through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
