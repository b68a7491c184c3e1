# Folders and files of this clone that the tests need at run time (the tests' data folder, a helper
# program or fake library built here) are never compiled into a unit: a unit whose text or command
# line names this clone's folders cannot be served by ccache to another clone of the same commit, and
# cannot share a unity source with the other units of its target.
#
# Instead each program gets a file beside it, "<program>.caminhos", with one NAME=VALUE line per
# path; the tests read it at run time through tests/support/CaminhosTeste.h.
#
# kestrunova_path_definitions(TARGET NAME=VALUE...) records the paths of TARGET. A program's file
# holds its own paths and those of the static libraries it links (directly or through them), and
# KESTRUNOVA_TESTES_RAIZ, the tests' source folder. The files are written by
# kestrunova_write_path_files(), called once after every folder is added.

include(${CMAKE_CURRENT_LIST_DIR}/Alvos.cmake)

function(kestrunova_path_definitions target)
  foreach(definition IN LISTS ARGN)
    if(NOT definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
      message(FATAL_ERROR "kestrunova_path_definitions(${target}): '${definition}' is not NAME=VALUE")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(value ${CMAKE_MATCH_2})
    # The value as a C string literal was written ("…"); the file holds it bare.
    if(value MATCHES "^\"(.*)\"$")
      set(value ${CMAKE_MATCH_1})
    endif()
    set_property(TARGET ${target} APPEND PROPERTY KESTRUNOVA_CAMINHOS "${name}=${value}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY _KESTRUNOVA_ALVOS_COM_CAMINHOS ${target})
endfunction()

# One "<program>.caminhos" beside every program that has paths of its own or links a library that has.
function(kestrunova_write_path_files)
  get_property(with_paths GLOBAL PROPERTY _KESTRUNOVA_ALVOS_COM_CAMINHOS)
  if(NOT with_paths)
    return()
  endif()
  list(REMOVE_DUPLICATES with_paths)
  set(programs "")
  foreach(t IN LISTS with_paths)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND programs ${t})
    endif()
  endforeach()
  # Programs that have none of their own but link a library that has.
  kestrunova_targets_below(${PROJECT_SOURCE_DIR} all_targets)
  foreach(p IN LISTS all_targets)
    get_target_property(type ${p} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    kestrunova_link_closure(${p} libs)
    foreach(l IN LISTS libs)
      if(l IN_LIST with_paths)
        list(APPEND programs ${p})
        break()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES programs)
  foreach(p IN LISTS programs)
    kestrunova_link_closure(${p} libs)
    set(content "KESTRUNOVA_TESTES_RAIZ=${PROJECT_SOURCE_DIR}/tests\n")
    foreach(l IN LISTS libs)
      get_target_property(paths ${l} KESTRUNOVA_CAMINHOS)
      if(paths)
        foreach(line IN LISTS paths)
          string(APPEND content "${line}\n")
        endforeach()
      endif()
    endforeach()
    file(GENERATE OUTPUT "$<TARGET_FILE:${p}>.caminhos" CONTENT "${content}")
  endforeach()
endfunction()
