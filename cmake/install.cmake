# What `cmake --install` puts where: the window program and the render tool, the desktop entry,
# and the icon in the hicolor theme sizes that the entry names, so that menus and docks show
# the program with its own picture.
include(GNUInstallDirs)

install(TARGETS tessamura tessamura-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/tessamura.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/tessamura.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
