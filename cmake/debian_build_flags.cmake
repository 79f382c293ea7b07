# Debian's build flags, from dpkg-buildflags, for a native build on Linux,
# as part of every target's compiler configuration:
# the programs are hardened as Debian's own are (stack protector, fortified
# functions, relocations read-only and bound at start). Without dpkg-dev,
# as for `make run` on a machine without it, the build goes without them.
if(UNIX AND NOT CMAKE_CROSSCOMPILING AND NOT ZARNIK_SANITIZE AND NOT ZARNIK_FUZZ)
  find_program(ZARNIK_DPKG_BUILDFLAGS dpkg-buildflags)
  if(ZARNIK_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow ${ZARNIK_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      if(kind STREQUAL "LDFLAGS")
        target_link_options(zarnik_compiler_config INTERFACE ${flags})
      else()
        target_compile_options(zarnik_compiler_config INTERFACE ${flags})
      endif()
    endforeach()
  endif()
endif()
