# Precompiled headers for every library, program and test of the project, applied once after all
# folders are added, so that a new folder's targets get them without any line of their own.
#
# Four levels, each a superset of the one before: base (standard library, Qt Core and SQL, the
# platform's base headers), gui (Qt GUI), widgets (Qt Widgets) and tests (GoogleTest). Each level is
# compiled once, by a small target of its own, and every target reuses the level that its link
# closure reaches (a target that links Qt6::Widgets gets the widgets level, and so on). Reuse needs
# the same flags as the producer: a target with compile options or position-independent code of its
# own compiles the header for itself, and shared objects, and targets that do not build on `platform`,
# get none. A PCH that does not fit is an error under KESTRUNOVA_WARNINGS (-Winvalid-pch -Werror).
#
# A target opts out with set_target_properties(t PROPERTIES KESTRUNOVA_PCH OFF).

include(${CMAKE_CURRENT_LIST_DIR}/Alvos.cmake)

set(_kestrunova_pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)

function(_kestrunova_pch_producer level header)
  set(name kestrunova_pch_${level})
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles the ${level} precompiled header for the targets that reuse it.\n")
  add_library(${name} STATIC ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF KESTRUNOVA_PCH OFF)
  # The platform's headers by their folder only: the producer need not wait for the library.
  target_include_directories(${name} PRIVATE ${_kestrunova_pch_dir}
    $<TARGET_PROPERTY:platform,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${name} PRIVATE kestrunova_options ${ARGN})
  # By name through the include path, so that the generated header holds no folder of this clone.
  target_precompile_headers(${name} PRIVATE <${header}>)
  # The header is cached only on the exact text of what it includes (ccache's depend mode, in a
  # namespace of its own): GCC stores each #pragma once header's checksum in the file, and a file
  # found on the preprocessed text (the same but for a comment) makes the units that use it include
  # that header a second time ("redefinition of class ...").
  if(KESTRUNOVA_PCH_COMPILER_LAUNCHER)
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${KESTRUNOVA_PCH_COMPILER_LAUNCHER}")
  endif()
endfunction()

function(kestrunova_precompile_all)
  _kestrunova_pch_producer(base pch_base.h Qt6::Core Qt6::Sql)
  _kestrunova_pch_producer(gui pch_gui.h Qt6::Core Qt6::Sql Qt6::Gui)
  _kestrunova_pch_producer(widgets pch_widgets.h Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets)
  # The tests find GoogleTest in their own folder; its targets are seen here only when found here too.
  if(KESTRUNOVA_TESTS)
    find_package(GTest QUIET)
  endif()
  if(TARGET GTest::gtest)
    _kestrunova_pch_producer(tests pch_tests.h Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets GTest::gtest)
  endif()

  kestrunova_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(wanted ${t} KESTRUNOVA_PCH)
    if(NOT wanted STREQUAL "wanted-NOTFOUND" AND NOT wanted)
      continue()
    endif()
    kestrunova_link_closure(${t} closure)
    if(NOT "platform" IN_LIST closure)
      continue()
    endif()
    if("GTest::gtest" IN_LIST closure AND TARGET kestrunova_pch_tests)
      set(level tests)
      set(header pch_tests.h)
    elseif("Qt6::Widgets" IN_LIST closure)
      set(level widgets)
      set(header pch_widgets.h)
    elseif("Qt6::Gui" IN_LIST closure)
      set(level gui)
      set(header pch_gui.h)
    else()
      set(level base)
      set(header pch_base.h)
    endif()
    get_target_property(options ${t} COMPILE_OPTIONS)
    get_target_property(pic ${t} POSITION_INDEPENDENT_CODE)
    if(options OR pic)
      target_include_directories(${t} PRIVATE ${_kestrunova_pch_dir})
      target_precompile_headers(${t} PRIVATE <${header}>)
    else()
      target_precompile_headers(${t} REUSE_FROM kestrunova_pch_${level})
    endif()
  endforeach()
endfunction()
