include(CMakePackageConfigHelpers)

install(TARGETS tallowbrindsey EXPORT TallowbrindseyTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tallowbrindsey_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/tallowbrindsey DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT TallowbrindseyTargets NAMESPACE Tallowbrindsey::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tallowbrindsey)
configure_package_config_file(cmake/TallowbrindseyConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TallowbrindseyConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tallowbrindsey)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TallowbrindseyConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TallowbrindseyConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/TallowbrindseyConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Tallowbrindsey)
