# Installation as a desktop application, and the Debian package made from it.
#
#   cmake --install build/release --prefix /usr [--component ...]
#   scripts/package-deb.sh                       # build/release/velmo_*.deb
#
# Installed: velmo and velmo-cli in bin/, the demo (below), the menu entry, the icon in the
# hicolor theme (the SVG and 48/128/256 px renderings of it, committed; they
# are remade with `rsvg-convert -w N -h N velmo.svg -o velmo-N.png`) and the
# AppStream metainfo. The program writes only to the XDG folders of the user
# who runs it, never next to its binary.
include(GNUInstallDirs)

set(VELMO_APP_ID org.velmo.Velmo)
set(VELMO_VERSION 1.5.0)
# Where the README screenshots are published; the metainfo names them there.
set(VELMO_SCREENSHOT_URL "https://velmo.invalid/docs" CACHE STRING
    "Base address of the published screenshots named in the AppStream metainfo")

set(desktop_dir ${CMAKE_SOURCE_DIR}/resources/desktop)

foreach(program velmo velmo-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The offline demo: velmo-demo starts the sample sites on loopback and the
# window against them. The server finds its media in share/velmo/demo-media
# and its sample folders in share/velmo/demo-sites.
if(TARGET velmo AND TARGET velmo-demo-server)
  install(TARGETS velmo-demo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/resources/desktop/velmo-demo
          DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(demo_media ${CMAKE_BINARY_DIR}/tools/demo/media)
  install(FILES ${demo_media}/sample.mp4 ${demo_media}/sample.m4a ${demo_media}/sample.mp3
                ${demo_media}/sample.flv ${demo_media}/cover.jpg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/velmo/demo-media)
  # The sample folders it serves, beside the media.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/sites/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/velmo/demo-sites
          PATTERN README.md EXCLUDE PATTERN .gitattributes EXCLUDE PATTERN site.toml EXCLUDE)
endif()

# The site files the programs carry, as the reference a user copies an
# override from: share/velmo/sites/NN-name.toml.
file(GLOB site_files RELATIVE ${CMAKE_SOURCE_DIR}/sites CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sites/*/site.toml)
foreach(f ${site_files})
  get_filename_component(folder ${f} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/sites/${f} DESTINATION ${CMAKE_INSTALL_DATADIR}/velmo/sites
          RENAME ${folder}.toml)
endforeach()

install(FILES ${desktop_dir}/${VELMO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_dir}/velmo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VELMO_APP_ID}.svg)
foreach(size 48 128 256)
  install(FILES ${desktop_dir}/velmo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VELMO_APP_ID}.png)
endforeach()
configure_file(${desktop_dir}/${VELMO_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${VELMO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${VELMO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package. Its runtime dependencies come from the shared libraries
# the programs link (dpkg-shlibdeps). Recommended: the CJK font, since the
# window's texts are Chinese and a bare system may have no face for them, and
# xdg-utils, whose xdg-open the window's open button goes through outside the
# big desktops.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmo)
set(CPACK_PACKAGE_VERSION ${VELMO_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmo")
set(CPACK_PACKAGE_CONTACT "Velmo developers <velmo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "direct media addresses of Chinese music and short-video play pages")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmo turns the play-page address of one of twenty Chinese music and
short-video sites into the direct address of the media behind it, shows it,
plays it, copies it or opens it in the browser. velmo-cli runs the same parse
and the building blocks of the site rules from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The page clients and the player check every https certificate against the
# system's authorities; without them no https page or media would open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
