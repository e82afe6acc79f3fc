# `cmake --install` puts the engine where other projects find it as a CMake package:
#   lib/libquorvex.a, include/quorvex/engine/... (the public headers), and
#   lib/cmake/Quorvex/ (QuorvexConfig.cmake, its version file and the exported target), so that
#   find_package(Quorvex) and target_link_libraries(mygame Quorvex::quorvex) work.
include(CMakePackageConfigHelpers)

# Headers only the engine's own sources use: the platform layer, the frame's assembly, the
# drawing machinery behind the display manager, the file readers behind the resource manager.
set(QX_INTERNAL_HEADERS
  core/LoopPacer.h core/engineParts.h core/platform.h core/platformSockets.h
  display/CharacterBatch.h display/CharacterCanvas.h display/GlyphQuad.h display/PngFile.h
  display/WindowPicture.h events/HeldInput.h
  resources/Mp3Reader.h resources/audioFiles.h resources/spriteFiles.h
  extras/MirrorCopies.h extras/MirrorServer.h extras/MirrorWatcher.h extras/mirrorTypes.h extras/mirrorWire.h world/byteStream.h world/prefetch.h)
file(GLOB_RECURSE QX_HEADERS RELATIVE ${CMAKE_SOURCE_DIR}/engine CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/engine/*.h)
list(REMOVE_ITEM QX_HEADERS ${QX_INTERNAL_HEADERS})
list(FILTER QX_HEADERS EXCLUDE REGEX "SpriteReader\\.h$")
foreach(header ${QX_HEADERS})
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES engine/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorvex/engine/${folder})
endforeach()

set_target_properties(quorvex PROPERTIES EXPORT_NAME quorvex)
install(TARGETS quorvex EXPORT QuorvexTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
set(QX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvex)
install(EXPORT QuorvexTargets NAMESPACE Quorvex:: DESTINATION ${QX_PACKAGE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/tools/package/QuorvexConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/QuorvexConfig.cmake
                              INSTALL_DESTINATION ${QX_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuorvexConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuorvexConfig.cmake ${CMAKE_BINARY_DIR}/QuorvexConfigVersion.cmake
        DESTINATION ${QX_PACKAGE_DIR})
