# Compiler settings and helpers shared by every target of the project.

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Results must not depend on the CPU: no fused multiply-add, no fast-math.
add_compile_options(-ffp-contract=off -fno-fast-math)

# The version the programs report (and record in the results they write).
add_compile_definitions(THERMO_VERSION="${PROJECT_VERSION}")

# ThreadSanitizer: a build of its own (it cannot be combined with ASan), for
# the programs that run chains on threads.
if(THERMO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(THERMO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Warnings as errors for the project's own code (not for GoogleTest or Qt headers,
# which come in as system includes).
# The fuzzing build uses clang, whose warnings differ: there they stay warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(THERMO_WARNINGS -Wall -Wextra -Werror)
else()
  set(THERMO_WARNINGS -Wall -Wextra)
endif()

# thermo_library(<name> [DEPS <targets>...]): a static library from every .cpp
# in the calling folder, its headers reachable as "<folder>/<header>.h" and
# "<header>.h".
function(thermo_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_compile_options(${name} PRIVATE ${THERMO_WARNINGS})
    set(scope PUBLIC)
  else()
    # Headers only (so far).
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} ${scope} ${ARG_DEPS})
  endif()
endfunction()

# thermo_tool(<name> SOURCES <main and own units> [CORE <core sources>] [DEPS <targets>...]):
# a command-line program, installed into bin/. With CORE, the tool's own
# routines go into the library <name>_core (which unit tests link) and the
# program is main + that library.
function(thermo_tool name)
  cmake_parse_arguments(ARG "" "" "SOURCES;CORE;DEPS" ${ARGN})
  set(deps ${ARG_DEPS} m)
  if(ARG_CORE)
    add_library(${name}_core STATIC ${ARG_CORE})
    target_compile_options(${name}_core PRIVATE ${THERMO_WARNINGS})
    target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name}_core PUBLIC ${deps})
    set(deps ${name}_core)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${THERMO_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${deps})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# thermo_install_bin_link(<program> <folder>): at install time, a relative
# symbolic link <prefix>/bin/<program> -> ../<folder>/<program>, for a program
# installed in a folder of its own (the front end and its simulator find
# their files from their real place, not from the link).
function(thermo_install_bin_link program folder)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    message(STATUS \"Installing: \${link} -> ../${folder}/${program}\")
    file(CREATE_LINK \"../${folder}/${program}\" \"\${link}\" SYMBOLIC)
  ")
endfunction()
