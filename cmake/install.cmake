# What `cmake --install` puts where, and the Debian package CPack makes of it
# (`cpack -G DEB` in the build directory).

# Manual pages and the package's changelog are installed compressed, as
# Debian wants them: gzip -9n, the best compression and no file name or time
# stamp in the header, so that the same page always gives the same bytes.
find_program(VX_GZIP gzip REQUIRED)
set(vx_compressed_dir ${CMAKE_BINARY_DIR}/compressed)
set(vx_compressed_files "")
function(vx_compress source name)
  set(output ${vx_compressed_dir}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${vx_compressed_dir}/${name}
    COMMAND ${VX_GZIP} -9nf ${vx_compressed_dir}/${name}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(vx_compressed_files ${vx_compressed_files} ${output} PARENT_SCOPE)
endfunction()

# Every program of the suite that this build has, with its manual page.
set(vx_installed_programs varnox vxmend vxshow vxsite vxsynth vxauto vxtab)
foreach(program ${vx_installed_programs})
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(EXISTS ${CMAKE_SOURCE_DIR}/docs/man/${program}.1)
    vx_compress(${CMAKE_SOURCE_DIR}/docs/man/${program}.1 ${program}.1)
    install(FILES ${vx_compressed_dir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# varnox's help file, found from any directory that has none of its own.
install(FILES ${CMAKE_SOURCE_DIR}/analysis/varnox.hlp DESTINATION ${CMAKE_INSTALL_DATADIR}/varnox)

# The licence and the package's history, in usr/share/doc/varnox. The
# changelog's newest entry names the version the package is made with: a new
# version needs a new entry.
set(vx_debian_dir ${CMAKE_SOURCE_DIR}/cmake/debian)
set(vx_debian_version ${PROJECT_VERSION}-${VX_DEBIAN_REVISION})
file(STRINGS ${vx_debian_dir}/changelog vx_changelog_top LIMIT_COUNT 1)
if(NOT vx_changelog_top MATCHES "^varnox \\(${vx_debian_version}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog begins with '${vx_changelog_top}', "
                      "not with an entry for varnox (${vx_debian_version}): add one")
endif()
install(FILES ${vx_debian_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
vx_compress(${vx_debian_dir}/changelog changelog.Debian)
install(FILES ${vx_compressed_dir}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_target(vx_compressed_docs ALL DEPENDS ${vx_compressed_files})

# Who answers for the package; a station that builds its own sets its own.
set(VX_PACKAGE_CONTACT "VARNOX developers <varnox@example.org>"
    CACHE STRING "The Debian package's maintainer: name <address>")

set(CPACK_PACKAGE_NAME varnox)
set(CPACK_PACKAGE_VENDOR "VARNOX")
set(CPACK_PACKAGE_CONTACT "${VX_PACKAGE_CONTACT}")
# The synopsis and the long description of every program (cmake/debian/description).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "scaling, autoscaling and monthly tables of IPS-42 ionosonde records")
file(READ ${vx_debian_dir}/description CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VX_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The programs go in without their symbols and debugging information (the
# build tree keeps them, for a debugger).
set(CPACK_STRIP_FILES ON)
# The shared libraries the programs link (libc6, libstdc++6, libpng16-16,
# libsdl2-2.0-0, libcairo2 for vxtab) become the package's dependencies
# through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
