# Installing the game as a desktop program, and `make package` (a Debian package made by CPack).
#   <prefix>/bin/                       hurufall, hftool, hf_devserver
#   <prefix>/share/hurufall/            the packaged and the generated resources in one folder,
#                                       the desktop host's classes in host-classes/
#   <prefix>/share/applications/, share/icons/hicolor/<N>x<N>/apps/, share/metainfo/
# The programs find share/hurufall from their own location; programs run from the build tree read
# the marker file written next to them below instead. Included after every program is defined.
include(GNUInstallDirs)
set(HF_APP_ID org.hurufall.Hurufall)
set(hf_share ${CMAKE_INSTALL_DATADIR}/hurufall)

# The marker of the build tree: the folders a program of this build reads (see engine/platform/ResourceFolders.h).
# It is never installed, so an installed program knows nothing of the source or the build.
set(hf_marker "# Written by CMake: where the programs of this build tree find the game's resources.\n")
string(APPEND hf_marker "packaged=${PROJECT_SOURCE_DIR}/assets\n")
string(APPEND hf_marker "generated=${HF_CONTENT_DIR}\n")
string(APPEND hf_marker "host-classes=${CMAKE_BINARY_DIR}/host/classes\n")
foreach(hf_program_dir src tools/devserver tools/soak tests bench fuzz)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${hf_program_dir}/hurufall-resources.txt CONTENT "${hf_marker}")
endforeach()

# Icons in the usual hicolor sizes, drawn from the game's letter-tile art at build time.
set(hf_icon_dir ${CMAKE_BINARY_DIR}/packaging/icons)
set(hf_icon_sizes 16 24 32 48 64 128 256 512)
set(hf_icon_outputs)
foreach(size IN LISTS hf_icon_sizes)
  list(APPEND hf_icon_outputs ${hf_icon_dir}/${size}x${size}/apps/${HF_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${hf_icon_outputs}
  COMMAND ${HF_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/packaging/make_icons.py
          --manifest ${PROJECT_SOURCE_DIR}/assets/manifest/resources.json
          --contentgen ${PROJECT_SOURCE_DIR}/tools/contentgen --fonts ${HF_CONTENT_DIR}
          --out ${hf_icon_dir} --name ${HF_APP_ID}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/make_icons.py ${hf_content_sources} ${hf_content_stamp}
  COMMENT "Drawing the application icons"
  VERBATIM)
add_custom_target(hf_icons ALL DEPENDS ${hf_icon_outputs})
add_dependencies(hf_icons hf_content)

install(TARGETS hurufall hftool hf_devserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/config ${PROJECT_SOURCE_DIR}/assets/packs DESTINATION ${hf_share})
install(DIRECTORY ${HF_CONTENT_DIR}/ DESTINATION ${hf_share})
if(TARGET hf_desktop_host)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/host/classes/ DESTINATION ${hf_share}/host-classes)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${HF_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${HF_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${hf_icon_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# make package: a .deb for /usr whose dependencies dpkg-shlibdeps reads off the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hurufall)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The hurufall developers")
set(CPACK_PACKAGE_CONTACT "The hurufall developers <developers@hurufall.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-letter word game in Indonesian")
set(CPACK_PACKAGE_DESCRIPTION
    "Letter tiles fall down four columns; tap (or type) the next letter of the word shown at the top.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop host (--host jvm) loads a JVM at run time, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openjdk-17-jre-headless")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
