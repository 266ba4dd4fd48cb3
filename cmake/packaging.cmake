# Installation in the usual GNU folders, and a Debian package of it (CPack).
#
#   cmake --install build/release --prefix /usr        installs the programs, data, entry and pages
#   cpack --config build/release/CPackConfig.cmake     makes trailhaul_VERSION_ARCH.deb
#
# The installed game finds its data folder beside its own program (bin/../share/trailhaul/assets),
# so it runs from any working directory and under any prefix.
include(GNUInstallDirs)
# Installing needs only the installed programs, not every test and benchmark of the tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(trailhaul_app_id net.trailhaul.Trailhaul)
set(trailhaul_data_dir ${CMAKE_INSTALL_DATADIR}/trailhaul)

# The window program is no command of its own: trailhaul becomes it when a window is wanted and
# finds it in libexec/trailhaul.
set(trailhaul_window_dir ${CMAKE_INSTALL_LIBEXECDIR}/trailhaul)

# The game's data folder relative to each program's folder, for content's lookup of the
# installed assets.
file(RELATIVE_PATH trailhaul_assets_from_bin
  ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/trailhaul/assets)
file(RELATIVE_PATH trailhaul_assets_from_libexec
  ${CMAKE_INSTALL_PREFIX}/${trailhaul_window_dir} ${CMAKE_INSTALL_FULL_DATADIR}/trailhaul/assets)
target_compile_definitions(trailhaul_content PRIVATE
  TRAILHAUL_INSTALLED_ASSETS_FROM_BIN="${trailhaul_assets_from_bin}"
  TRAILHAUL_INSTALLED_ASSETS_FROM_LIBEXEC="${trailhaul_assets_from_libexec}")

install(TARGETS trailhaul trailhaul-console trailhaul-devserver trailhaul-lint
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS trailhaul-window RUNTIME DESTINATION ${trailhaul_window_dir})
# The online module beside it: every program opens it from libexec/trailhaul (bin/../libexec for
# the commands). dpkg-shlibdeps reads it like the programs, so libcurl, libmosquitto and libnotify
# stay in the package's Depends although no program links them.
install(TARGETS trailhaul-online LIBRARY DESTINATION ${trailhaul_window_dir})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${trailhaul_data_dir}/assets)

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${packaging}/${trailhaul_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/${trailhaul_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging}/icons/trailhaul.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${trailhaul_app_id}.svg)
install(FILES ${packaging}/icons/trailhaul-256.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ${trailhaul_app_id}.png)
install(FILES ${packaging}/man/trailhaul.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${packaging}/man/trailhaul-console.1 ${packaging}/man/trailhaul-devserver.1
  ${packaging}/man/trailhaul-lint.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trailhaul)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Trailhaul developers")
set(CPACK_PACKAGE_CONTACT "The Trailhaul developers <developers@trailhaul.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "off-road truck driving game")
set(CPACK_PACKAGE_DESCRIPTION
  "Drive off-road trucks through 25 levels by day and by night on real vehicle physics: a level map, a garage with trucks, paint and upgrades bought with coins, fuel, save points and best times. Includes the headless console, the developers' local server and the remote document linter.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the programs load are found by dpkg-shlibdeps; what they open at run time
# by name is listed here: the interface font, and Mesa's drivers and xdg-open where there is a desktop.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0, xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
