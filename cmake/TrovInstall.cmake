# The installed tree: the programs and the libraries loaded from the program's folder together in
# <prefix>/bin, the shared libraries they link in <prefix>/lib (found through $ORIGIN), and the
# read-only resources in <prefix>/share/trov (installed by resources/ and pattern/), which the
# programs find beside their own folder.
set(trov_programs trov trovclus dTROVv2 trov_classify)
set(trov_program_libraries zentrovogl_a)
set(trov_shared_libraries trov_platform talvex trovclus_lib zentrovogl Vistrel dTROVFront biplot)
foreach(target IN LISTS trov_programs)
  if(TARGET ${target})
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
foreach(target IN LISTS trov_program_libraries)
  if(TARGET ${target})
    install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
foreach(target IN LISTS trov_shared_libraries)
  if(TARGET ${target})
    install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endforeach()
