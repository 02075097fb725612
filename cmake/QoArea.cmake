# Areas: one static library per top-level folder, one test program per tests/
# folder below it. Sources are found by glob so that adding a file needs no
# edit here; CONFIGURE_DEPENDS makes Ninja notice new files.

set_property(GLOBAL PROPERTY QO_AREA_LIBS "")
set_property(GLOBAL PROPERTY QO_AREA_DIRS "")

# Sources of an area folder: every .cpp below it, apart from tests/, fuzz/,
# bench/ folders and the program entry main.cpp at the area's top.
function(qo_area_sources dir out)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(kept "")
  foreach(f IN LISTS all)
    file(RELATIVE_PATH rel "${dir}" "${f}")
    if(rel MATCHES "(^|/)(tests|fuzz|bench)/" OR rel STREQUAL "main.cpp")
      continue()
    endif()
    list(APPEND kept "${f}")
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

function(qo_area name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  set(dir "${CMAKE_CURRENT_SOURCE_DIR}/${name}")
  if(NOT IS_DIRECTORY "${dir}")
    return()
  endif()
  qo_area_sources("${dir}" srcs)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(TARGET ${name} PROPERTY QO_DEPS "${A_DEPS}")
  set_property(GLOBAL APPEND PROPERTY QO_AREA_LIBS ${name})
  set_property(GLOBAL APPEND PROPERTY QO_AREA_DIRS "${dir}")
endfunction()

# Links every area to the areas it names that exist, then adds the test
# programs. Called once after all qo_area() calls.
function(qo_area_link)
  get_property(all_libs GLOBAL PROPERTY QO_AREA_LIBS)
  foreach(lib IN LISTS all_libs)
    get_property(deps TARGET ${lib} PROPERTY QO_DEPS)
    foreach(d IN LISTS deps)
      if(TARGET ${d})
        target_link_libraries(${lib} PUBLIC ${d})
      endif()
    endforeach()
    set_property(TARGET ${lib} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
  endforeach()
endfunction()

# One GoogleTest program per tests/ folder. CTest runs each program once for
# all its tests, in one process, apart from the tests of suites whose name ends
# in "Isolated": each of those runs in a process of its own, for state that can
# never be reset within a process (thread slots, the lock table).
function(qo_area_tests)
  get_property(libs GLOBAL PROPERTY QO_AREA_LIBS)
  get_property(dirs GLOBAL PROPERTY QO_AREA_DIRS)
  foreach(dir IN LISTS dirs)
    # Any depth: dovidaz/Support/Misc/tests as well as davade/qocore/tests.
    file(GLOB_RECURSE test_srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
    set(groups "")
    foreach(f IN LISTS test_srcs)
      get_filename_component(tdir "${f}" DIRECTORY)
      get_filename_component(leaf "${tdir}" NAME)
      if(NOT leaf STREQUAL "tests")
        continue()
      endif()
      list(APPEND groups "${tdir}")
    endforeach()
    list(REMOVE_DUPLICATES groups)
    foreach(tdir IN LISTS groups)
      file(GLOB srcs CONFIGURE_DEPENDS "${tdir}/*.cpp")
      file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${tdir}")
      string(REPLACE "/" "_" exe "${rel}")
      add_executable(${exe} ${srcs})
      target_link_libraries(${exe} PRIVATE ${libs} GTest::gtest GTest::gmock GTest::gtest_main)
      target_compile_definitions(${exe} PRIVATE
        QO_TEST_FIXTURES="${tdir}/fixtures" QO_SOURCE_ROOT="${CMAKE_CURRENT_SOURCE_DIR}")
      set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
      add_test(NAME ${exe} COMMAND ${exe} --gtest_filter=-*Isolated.*
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
      set_tests_properties(${exe} PROPERTIES TIMEOUT 600)
      gtest_discover_tests(${exe}
        TEST_FILTER "*Isolated.*"
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
        PROPERTIES TIMEOUT 120)
    endforeach()
  endforeach()
endfunction()
