# vesk_desktop_program(<target> <id>)
# Makes the executable <target> one of the suite's desktop programs, known to the desktop by <id>
# (reverse domain name): it lies beside the others in the build tree's program folder and in the
# installation's binary folder; it gets VESK_DESKTOP_ID and its icon desktop/icons/<id>.svg as
# the Qt resource ":/icons/<id>.svg"; and it installs with its desktop entry desktop/<id>.desktop,
# the icon (hicolor, scalable) and its metainfo desktop/<id>.metainfo.xml.in, completed with the
# version, the release date and the web home.
set(VESK_DESKTOP_SOURCE_DIR ${PROJECT_SOURCE_DIR}/desktop)

function(vesk_desktop_program target id)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VESK_PROGRAM_DIR})
  target_compile_definitions(${target} PRIVATE VESK_DESKTOP_ID="${id}")
  set(icon ${VESK_DESKTOP_SOURCE_DIR}/icons/${id}.svg)
  qt_add_resources(${target} ${target}_icon PREFIX /icons BASE ${VESK_DESKTOP_SOURCE_DIR}/icons
                   FILES ${icon})
  set(metainfo ${PROJECT_BINARY_DIR}/desktop/${id}.metainfo.xml)
  configure_file(${VESK_DESKTOP_SOURCE_DIR}/${id}.metainfo.xml.in ${metainfo} @ONLY)

  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${VESK_DESKTOP_SOURCE_DIR}/${id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endfunction()
