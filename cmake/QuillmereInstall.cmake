# The installed layout: the program, its libraries and tools in lib/quillmere (PlugIn/ below it),
# as they sit together in build/bin, with bin/ holding links to the programs (the editor's in
# lower case: `quillmere`). The program finds its libraries beside its real binary, wherever the
# link to it is started from. Data (tips, the demo game, desktop files, man pages) goes under
# share/. Everything is installed as files, so all of it is in install_manifest.txt.
set(QM_INSTALL_LIBDIR lib/quillmere)
set(QM_INSTALL_DATADIR share/quillmere)

# quillmere_install_libraries(targets...): shared libraries the program or a tool loads.
# Targets left out of this build (QM_ONLY_DIRS) are passed over.
function(quillmere_install_libraries)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      install(TARGETS ${target} LIBRARY DESTINATION ${QM_INSTALL_LIBDIR} RUNTIME DESTINATION ${QM_INSTALL_LIBDIR})
    endif()
  endforeach()
endfunction()

# quillmere_install_plugins(targets...): plug-ins, into lib/quillmere/PlugIn.
function(quillmere_install_plugins)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      install(TARGETS ${target} LIBRARY DESTINATION ${QM_INSTALL_LIBDIR}/PlugIn)
    endif()
  endforeach()
endfunction()

# quillmere_install_programs(targets...): executables into lib/quillmere, each linked from bin/
# under its name in lower case. The links are made in the build tree and installed as files.
function(quillmere_install_programs)
  set(links ${CMAKE_BINARY_DIR}/install-links)
  file(MAKE_DIRECTORY ${links})
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      install(TARGETS ${target} RUNTIME DESTINATION ${QM_INSTALL_LIBDIR})
      get_target_property(name ${target} OUTPUT_NAME)
      if(NOT name)
        set(name ${target})
      endif()
      string(TOLOWER ${name} command)
      file(CREATE_LINK ../${QM_INSTALL_LIBDIR}/${name} ${links}/${command} SYMBOLIC)
      install(FILES ${links}/${command} DESTINATION bin)
      set_property(GLOBAL APPEND PROPERTY QM_INSTALLED_COMMANDS ${target})
    endif()
  endforeach()
endfunction()
