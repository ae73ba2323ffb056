# The Windows installer: build-windows/marvek-<version>-x64.msi, written by wixl (Debian's
# wixl) from packaging/marvek.wxs; built by default in a Windows build directory.
find_program(MARVEK_WIXL wixl)
if(NOT MARVEK_WIXL)
  message(STATUS "wixl not found: no MSI package (scripts/build-windows installs it)")
  return()
endif()

set(MARVEK_MSI ${CMAKE_BINARY_DIR}/marvek-${PROJECT_VERSION}-x64.msi)
# The icon win32/ makes from assets/marvek.png, built along with the program.
set(MARVEK_MSI_ICON ${CMAKE_BINARY_DIR}/win32/marvek.ico)
# The program as it is shipped: without the debug information, a fourteenth of its size, as the
# Debian package strips it too.
set(MARVEK_MSI_EXE ${CMAKE_BINARY_DIR}/msi/marvek.exe)
add_custom_command(OUTPUT ${MARVEK_MSI_EXE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/msi
  COMMAND ${CMAKE_STRIP} -o ${MARVEK_MSI_EXE} $<TARGET_FILE:marvek>
  DEPENDS marvek
  COMMENT "Stripping marvek.exe for the MSI package")
# wixl takes the files' paths relative to where it runs, so it runs in the build directory.
file(RELATIVE_PATH _marvek_exe_rel ${CMAKE_BINARY_DIR} ${MARVEK_MSI_EXE})
file(RELATIVE_PATH _marvek_ico_rel ${CMAKE_BINARY_DIR} ${MARVEK_MSI_ICON})
add_custom_command(OUTPUT ${MARVEK_MSI}
  COMMAND ${MARVEK_WIXL} -a x64 -D Version=${PROJECT_VERSION}
          -D Exe=${_marvek_exe_rel} -D Icon=${_marvek_ico_rel}
          -o ${MARVEK_MSI} ${PROJECT_SOURCE_DIR}/packaging/marvek.wxs
  DEPENDS ${MARVEK_MSI_EXE} marvek ${PROJECT_SOURCE_DIR}/packaging/marvek.wxs
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Writing the MSI package")
add_custom_target(msi ALL DEPENDS ${MARVEK_MSI})
