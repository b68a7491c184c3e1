# Combined sources ("unity" build) for every library and program of the project, applied once after
# all folders are added, so that a new folder's targets get them without any line of their own.
#
# Compiled one by one, each unit parses the same Qt, GoogleTest and project headers and generates
# the same inline functions again; most of a unit's time goes there. Up to sixteen units of a target
# that define no name in common are compiled as one combined source instead
# (cmake/unity_grupos.py chooses them and writes the sources in the build folder). The units stay
# in the target as headers-only, so an IDE and the dependencies still see them; a change to one
# recompiles its combined source.
#
# A unit that must be compiled alone (a macro of its own, a Q_OBJECT class, a name that clashes with
# a header another unit of its group includes) gets set_source_files_properties(u PROPERTIES
# KESTRUNOVA_UNITY OFF), a target set_target_properties(t PROPERTIES KESTRUNOVA_UNITY OFF); the whole
# build is configured with -DKESTRUNOVA_UNITY=OFF.

include(${CMAKE_CURRENT_LIST_DIR}/Alvos.cmake)

function(kestrunova_unity_all)
  find_package(Python3 COMPONENTS Interpreter QUIET)
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "Combined sources off: python3 not found")
    return()
  endif()
  kestrunova_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(manifest "")
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(off ${t} KESTRUNOVA_UNITY)
    if(off STREQUAL "OFF")
      continue()
    endif()
    get_target_property(sources ${t} SOURCES)
    get_target_property(source_dir ${t} SOURCE_DIR)
    get_target_property(binary_dir ${t} BINARY_DIR)
    set(units "")
    foreach(src IN LISTS sources)
      if(NOT src MATCHES "\\.(cpp|cc|cxx)$" OR src MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${src})
        set(src ${source_dir}/${src})
      endif()
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${src} NORMALIZE generated)
      if(generated OR NOT EXISTS ${src})
        continue()
      endif()
      get_source_file_property(src_off ${src} TARGET_DIRECTORY ${t} KESTRUNOVA_UNITY)
      get_source_file_property(defs ${src} TARGET_DIRECTORY ${t} COMPILE_DEFINITIONS)
      get_source_file_property(opts ${src} TARGET_DIRECTORY ${t} COMPILE_OPTIONS)
      if(src_off STREQUAL "OFF" OR defs OR opts)
        continue()
      endif()
      list(APPEND units ${src})
    endforeach()
    list(LENGTH units n)
    if(n LESS 2)
      continue()
    endif()
    foreach(u IN LISTS units)
      string(APPEND manifest "${t}\t${binary_dir}/kestrunova_unity/${t}\t${u}\n")
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${u})
    endforeach()
  endforeach()
  set(manifest_file ${PROJECT_BINARY_DIR}/kestrunova_unity.txt)
  file(WRITE ${manifest_file} "${manifest}")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/unity_grupos.py ${manifest_file} ${PROJECT_SOURCE_DIR}
    ${CMAKE_CXX_COMPILER_ID}
    OUTPUT_VARIABLE groups RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake/unity_grupos.py failed: ${err}")
  endif()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/cmake/unity_grupos.py)
  string(REPLACE "\n" ";" lines "${groups}")
  set(combined_count 0)
  set(unit_count 0)
  foreach(line IN LISTS lines)
    if(NOT line)
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 t)
    list(GET fields 1 combined)
    list(GET fields 2 members)
    string(REPLACE "|" ";" members "${members}")
    target_sources(${t} PRIVATE ${combined})
    set_source_files_properties(${combined} TARGET_DIRECTORY ${t} PROPERTIES SKIP_AUTOGEN ON)
    set_source_files_properties(${members} TARGET_DIRECTORY ${t} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR combined_count "${combined_count} + 1")
    list(LENGTH members m)
    math(EXPR unit_count "${unit_count} + ${m}")
  endforeach()
  message(STATUS "Combined sources: ${unit_count} units in ${combined_count} sources")
endfunction()
