# Manual pages, section 1. Each program keeps its page next to its sources
# (tools/<tool>/<tool>.1, sim/ejectsim.1, gui/ejectgui.1, gui/histgui/histgui.1): one groff -man
# source per page, found here like the programs themselves are found. A page
# is compressed at build time (gzip -9n, as Debian wants it) into
# <build>/man/man1 and installed into share/man/man1 when its program is a
# target of this build (the sanitizer build has no front end, so no
# ejectgui.1). tests/pages checks that every installed program has a page.
# Included after every program's folder, so that the targets exist.
find_program(GZIP_EXECUTABLE gzip REQUIRED)

file(GLOB thermo_man_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tools/*/*.1 ${CMAKE_SOURCE_DIR}/*/*.1 ${CMAKE_SOURCE_DIR}/gui/*/*.1)
set(thermo_man_dir ${CMAKE_BINARY_DIR}/man/man1)
set(thermo_man_pages)
foreach(source IN LISTS thermo_man_sources)
  get_filename_component(program ${source} NAME_WLE)
  if(TARGET ${program})
    set(page ${thermo_man_dir}/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${thermo_man_dir}/${program}.1
      COMMAND ${GZIP_EXECUTABLE} -9nf ${thermo_man_dir}/${program}.1
      DEPENDS ${source}
      COMMENT "Compressing the manual page ${program}.1"
      VERBATIM)
    list(APPEND thermo_man_pages ${page})
  endif()
endforeach()
if(thermo_man_pages)
  add_custom_target(man_pages ALL DEPENDS ${thermo_man_pages})
  install(FILES ${thermo_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
