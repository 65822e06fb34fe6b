# The installed layout: the program, its libraries and tools in lib/quillmere (PlugIn/ below it),
# as they sit together in build/bin, with bin/ holding links to the programs. The program finds
# its libraries beside its real binary, wherever the link to it is started from.
set(QM_INSTALL_LIBDIR lib/quillmere)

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

# quillmere_install_programs(targets...): executables into lib/quillmere, each linked from bin/.
function(quillmere_install_programs)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      install(TARGETS ${target} RUNTIME DESTINATION ${QM_INSTALL_LIBDIR})
      install(CODE "
        set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
        file(MAKE_DIRECTORY \"\${bin}\")
        file(REMOVE \"\${bin}/$<TARGET_FILE_NAME:${target}>\")
        file(CREATE_LINK \"../${QM_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>\"
             \"\${bin}/$<TARGET_FILE_NAME:${target}>\" SYMBOLIC)
        message(STATUS \"Linking: \${bin}/$<TARGET_FILE_NAME:${target}>\")")
    endif()
  endforeach()
endfunction()
