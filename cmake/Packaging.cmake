# Installation as a desktop application, and the Debian packages made from it.
#
#   cmake --install build/release --prefix /usr [--component program|demo]
#   scripts/package-deb.sh          # build/release/velmo_*.deb, velmo-demo_*.deb
#
# Two components, one package each:
#   program (velmo): velmo and velmo-cli in bin/, the menu entry, the icon in
#     the hicolor theme (the SVG and 48/128/256 px renderings of it, committed;
#     they are remade with `rsvg-convert -w N -h N velmo.svg -o velmo-N.png`),
#     the AppStream metainfo, the site files, velmo-cli's bash completion;
#   demo (velmo-demo): the offline demo, its server, media and sample folders.
# Each has its programs' manual pages and the copyright file and changelog in
# Debian's formats. The program writes only to the XDG folders of the user who
# runs it, never next to its binary.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

set(VELMO_APP_ID org.velmo.Velmo)
# Who answers for the package: its Maintainer field and the copyright file's
# contact. The default is a placeholder on a reserved domain until the project
# has an address of its own.
set(VELMO_MAINTAINER "Velmo developers <maintainers@velmo.invalid>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")
if(NOT VELMO_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "VELMO_MAINTAINER must read \"Name <user@host.domain>\", not \"${VELMO_MAINTAINER}\"")
endif()
# Where the README screenshots are published; the metainfo names them there.
set(VELMO_SCREENSHOT_URL "https://velmo.invalid/docs" CACHE STRING
    "Base address of the published screenshots named in the AppStream metainfo")

set(desktop_dir ${CMAKE_SOURCE_DIR}/resources/desktop)

foreach(program velmo velmo-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set_property(GLOBAL APPEND PROPERTY VELMO_INSTALLED_PROGRAMS ${program})
  endif()
endforeach()

# The offline demo: velmo-demo starts the sample sites on loopback and the
# window against them. The server finds its media in share/velmo/demo-media
# and its sample folders in share/velmo/demo-sites.
set(velmo_components program)
if(TARGET velmo AND TARGET velmo-demo-server)
  list(APPEND velmo_components demo)
  install(TARGETS velmo-demo-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo)
  set_property(GLOBAL APPEND PROPERTY VELMO_INSTALLED_PROGRAMS velmo-demo-server)
  configure_file(${desktop_dir}/velmo-demo.in ${CMAKE_BINARY_DIR}/velmo-demo @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/velmo-demo DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT demo)
  set(demo_media ${CMAKE_BINARY_DIR}/tools/demo/media)
  install(FILES ${demo_media}/sample.mp4 ${demo_media}/sample.m4a ${demo_media}/sample.mp3
                ${demo_media}/sample.flv ${demo_media}/cover.jpg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/velmo/demo-media COMPONENT demo)
  # The sample folders it serves, beside the media.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/sites/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/velmo/demo-sites COMPONENT demo
          PATTERN README.md EXCLUDE PATTERN .gitattributes EXCLUDE PATTERN site.toml EXCLUDE)
  # What lintian says of the sample data, and why it stays as it is.
  install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/velmo-demo.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME velmo-demo COMPONENT demo)
endif()

# The changelog kept in Debian's format for a native package: its newest entry
# is the version being built, and its date dates the manual pages.
set(debian_dir ${CMAKE_SOURCE_DIR}/resources/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_dir}/changelog)
file(STRINGS ${debian_dir}/changelog changelog_lines)
list(GET changelog_lines 0 changelog_head)
if(NOT changelog_head MATCHES "^velmo \\(${VELMO_VERSION}\\) [a-z]+; urgency=[a-z]+$")
  message(FATAL_ERROR "resources/debian/changelog: the newest entry must be "
                      "\"velmo (${VELMO_VERSION}) ...\", the version being built; it is \"${changelog_head}\"")
endif()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- .+>  (.+)$")
    set(changelog_date "${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
execute_process(COMMAND date -d "${changelog_date}" +%s OUTPUT_VARIABLE release_epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE date_failed)
if(date_failed OR NOT release_epoch)
  message(FATAL_ERROR "resources/debian/changelog: the newest entry has no readable date")
endif()

set(doc_dir ${CMAKE_BINARY_DIR}/doc)
add_custom_command(
  OUTPUT ${doc_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_dir}
  COMMAND gzip -9nc ${debian_dir}/changelog > ${doc_dir}/changelog.gz
  DEPENDS ${debian_dir}/changelog
  COMMENT "Compressing the changelog")
configure_file(${debian_dir}/copyright.in ${doc_dir}/copyright @ONLY)
# Each package carries both in its own folder under share/doc.
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmo COMPONENT program)
if(demo IN_LIST velmo_components)
  install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmo-demo COMPONENT demo)
endif()

# The manual pages, made from their scdoc sources; each is checked first
# against its program's --help, so an option, command or variable that the
# program names and its page does not stops the build.
find_program(VELMO_SCDOC scdoc)
if(NOT VELMO_SCDOC)
  message(FATAL_ERROR "scdoc is missing (scripts/install-deps.sh installs it)")
endif()
set(man_src ${CMAKE_SOURCE_DIR}/docs/man)
set(man_dir ${CMAKE_BINARY_DIR}/man)
set(manuals)
# velmo_manual(PAGE COMPONENT PROGRAM-FILE DEPENDS...)
function(velmo_manual page component program)
  add_custom_command(
    OUTPUT ${man_dir}/${page}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${release_epoch}
            bash ${man_src}/build-manual.sh ${program} ${man_src}/${page}.1.scd ${man_dir}/${page}.1.gz
    DEPENDS ${ARGN} ${man_src}/${page}.1.scd ${man_src}/build-manual.sh ${man_src}/check-manual.sh
    COMMENT "Manual page ${page}.1"
    VERBATIM)
  set(manuals ${manuals} ${man_dir}/${page}.1.gz PARENT_SCOPE)
  install(FILES ${man_dir}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
foreach(program velmo velmo-cli)
  if(TARGET ${program})
    velmo_manual(${program} program $<TARGET_FILE:${program}> ${program})
  endif()
endforeach()
if(demo IN_LIST velmo_components)
  velmo_manual(velmo-demo-server demo $<TARGET_FILE:velmo-demo-server> velmo-demo-server)
  velmo_manual(velmo-demo demo ${CMAKE_BINARY_DIR}/velmo-demo ${desktop_dir}/velmo-demo.in)
endif()
add_custom_target(velmo_manuals ALL DEPENDS ${manuals} ${doc_dir}/changelog.gz)

if(TARGET velmo-cli)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/completion/velmo-cli
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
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

# The Debian packages, velmo and velmo-demo, one per component. Their
# runtime dependencies come from the shared libraries the programs link
# (dpkg-shlibdeps). velmo recommends the CJK font, since the window's texts
# are Chinese and a bare system may have no face for them, and xdg-utils,
# whose xdg-open the window's open button goes through outside the big
# desktops. velmo-demo runs the velmo of the same version.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${velmo_components})
set(CPACK_PACKAGE_NAME velmo)
set(CPACK_PACKAGE_VERSION ${VELMO_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmo")
set(CPACK_PACKAGE_CONTACT "${VELMO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE velmo)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME velmo)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "direct media addresses of Chinese music and short-video play pages
Velmo turns the play-page address of one of twenty Chinese music and
short-video sites into the direct address of the media behind it, shows it,
plays it, copies it or opens it in the browser. velmo-cli runs the same parse
and the building blocks of the site rules from the command line.")
# The page clients and the player check every https certificate against the
# system's authorities; without them no https page or media would open.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "ca-certificates")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "fonts-wqy-microhei, xdg-utils")

set(CPACK_DEBIAN_DEMO_PACKAGE_NAME velmo-demo)
set(CPACK_DEBIAN_DEMO_DESCRIPTION
    "offline demo of Velmo: sample sites of all twenty site rules on loopback
velmo-demo starts velmo-demo-server, which serves sample pages, APIs, pictures
and small media files of all twenty sites Velmo knows on a loopback port, and
opens the Velmo window with every host sent there, so that every rule can be
tried without the network.")
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "velmo (= ${VELMO_VERSION})")
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS "")
include(CPack)
