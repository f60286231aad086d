# The 32-bit Windows build: the Qt-free core, the add-on module ZuzivEroza.dll with its native
# import flow in place of the Qt wizard, and the tests that run under Wine. The host (SQLite, Qt)
# and the Qt parts stay in the Linux build; libraries the toolchain lacks (pugixml, PCRE2,
# uchardet) are replaced behind their interfaces by the system or the C++ standard library.

add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
# GCC 12 reports std::string's own appends as overlapping copies on 32-bit targets (a known false
# positive of -Wrestrict inside libstdc++).
target_compile_options(project_flags INTERFACE -Wno-restrict)

foreach(folder IN ITEMS base platform hostapi dbf transform addon shape import)
  add_subdirectory(src/${folder})
endforeach()
add_subdirectory(src/winflow)

if(ORBIS_BUILD_TESTS)
  enable_testing()
  # Debian ships googletest as sources only for this toolchain; build them here.
  set(ORBIS_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "googletest sources")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(${ORBIS_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_subdirectory(tests/windows)
endif()
