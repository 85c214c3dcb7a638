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

# pkg-config: the public headers need C++20, so Cflags carry -std=c++20.
file(RELATIVE_PATH TB_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" TB_PC_TO_PREFIX "${TB_PC_TO_PREFIX}")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(TB_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(TB_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(cmake/tallowbrindsey.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tallowbrindsey.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tallowbrindsey.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
