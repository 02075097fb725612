# Areas: one static library per top-level folder, one test program per tests/
# folder below it. Sources are found by glob so that adding a file needs no
# edit here; CONFIGURE_DEPENDS makes Ninja notice new files.

# Unity builds: each area library and each test program is compiled in
# batches of several sources, so every file-local name (static or
# anonymous-namespace functions, variables and types, file-local macros) must
# be unique within its area or test folder. A batch pays once for what its
# files share (the standard headers, GoogleTest, the templates they
# instantiate), which is most of a test file's compile time; larger batches
# cost more to rebuild after an edit and more memory. The sources are split
# into as few batches as the size allows, of even sizes.
#
# The batch files are made here rather than by CMake's UNITY_BUILD, because
# they include the sources by their path below the source root (found through
# the areas' include folder): the same commit gives the same batch files in
# every checkout, and the compiler cache finds them in its direct mode.
option(QO_UNITY "Compile areas and test programs in unity batches" ON)
set(QO_UNITY_LIB_BATCH 16 CACHE STRING "Most sources per unity batch of an area library")
set(QO_UNITY_TEST_BATCH 32 CACHE STRING "Most sources per unity batch of a test program")

# qo_unity_sources(<target> <batch size> <sources...>): adds the sources to
# the target, as batch files when unity builds are on.
function(qo_unity_sources target batch)
  set(srcs ${ARGN})
  if(NOT QO_UNITY)
    target_sources(${target} PRIVATE ${srcs})
    return()
  endif()
  list(LENGTH srcs n)
  math(EXPR count "(${n} + ${batch} - 1) / ${batch}")
  math(EXPR last "${count} - 1")
  set(dir "${CMAKE_BINARY_DIR}/unity/${target}")
  foreach(i RANGE ${last})
    # Batch i takes the sources from n*i/count up to n*(i+1)/count.
    math(EXPR from "${n} * ${i} / ${count}")
    math(EXPR to "${n} * (${i} + 1) / ${count} - 1")
    set(text "// Unity batch of ${target}, made by cmake/QoArea.cmake.\n")
    foreach(j RANGE ${from} ${to})
      list(GET srcs ${j} f)
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${f}")
      string(APPEND text "#include \"${rel}\"\n")
    endforeach()
    # Written only when the text changes, so a new configure rebuilds nothing.
    file(GENERATE OUTPUT "${dir}/batch_${i}.cpp" CONTENT "${text}")
    target_sources(${target} PRIVATE "${dir}/batch_${i}.cpp")
  endforeach()
  # GCC warns about a test class deriving from a fixture in an anonymous
  # namespace once the file is included into a batch rather than compiled
  # as the main file.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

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
  add_library(${name} STATIC)
  qo_unity_sources(${name} ${QO_UNITY_LIB_BATCH} ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(TARGET ${name} PROPERTY QO_DEPS "${A_DEPS}")
  set_property(GLOBAL APPEND PROPERTY QO_AREA_LIBS ${name})
  set_property(GLOBAL APPEND PROPERTY QO_AREA_DIRS "${dir}")
endfunction()

# Links every area to the areas it names that exist. Called once after all
# qo_area() calls.
function(qo_area_link)
  get_property(all_libs GLOBAL PROPERTY QO_AREA_LIBS)
  foreach(lib IN LISTS all_libs)
    get_property(deps TARGET ${lib} PROPERTY QO_DEPS)
    foreach(d IN LISTS deps)
      if(TARGET ${d})
        target_link_libraries(${lib} PUBLIC ${d})
      endif()
    endforeach()
  endforeach()
endfunction()

# One GoogleTest program per tests/ folder. CTest runs each program once for
# all its tests, in one process, apart from the tests of suites whose name ends
# in "Isolated": each of those runs in a process of its own, for state that can
# never be reset within a process (thread slots, the lock table). Those get
# 700 s each (QO_ISOLATED_TEST_TIMEOUT when set): some boot and play the whole
# game on the software renderer, and the longest of them (the yard's show)
# gives up by itself after 600 s.
#
# The test programs share one precompiled header: GoogleTest, GoogleMock and
# the standard headers most tests use. It is built once by its own target,
# without the programs' own definitions (GCC takes a precompiled header only
# where the macros it was built with are defined alike), and reused by every
# program. Off by default: with unity batches of eight it saved no CPU time
# (loading the 135 MB header costs about what parsing it did).
option(QO_TEST_PCH "Precompile GoogleTest and common headers for the test programs" OFF)

function(qo_test_pch)
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/qo_test_pch.cpp"
       CONTENT "// Builds the test programs' precompiled header.\n")
  add_library(qo_test_pch OBJECT "${CMAKE_BINARY_DIR}/qo_test_pch.cpp")
  target_link_libraries(qo_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(qo_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <limits> <memory> <mutex> <string> <thread> <vector>)
endfunction()

function(qo_area_tests)
  if(QO_TEST_PCH)
    qo_test_pch()
  endif()
  # Test programs run straight from the build tree find the sources here.
  file(WRITE "${CMAKE_BINARY_DIR}/tests/qo_source_root.txt" "${CMAKE_CURRENT_SOURCE_DIR}\n")
  get_property(dirs GLOBAL PROPERTY QO_AREA_DIRS)
  foreach(dir IN LISTS dirs)
    # A test program links its own area's library, which brings the areas it
    # declares: nothing of a higher layer.
    get_filename_component(area "${dir}" NAME)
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
      add_executable(${exe})
      qo_unity_sources(${exe} ${QO_UNITY_TEST_BATCH} ${srcs})
      if(QO_TEST_PCH)
        target_precompile_headers(${exe} REUSE_FROM qo_test_pch)
      endif()
      target_link_libraries(${exe} PRIVATE ${area} GTest::gtest GTest::gmock GTest::gtest_main)
      if(QO_FLAVOUR STREQUAL "test")
        # The test programs' own code is assertions over the libraries, which
        # keep -Og: unoptimised it compiles faster than with -Og (and about
        # three times faster than with -O1), and line tables are all the
        # sanitizers' reports need.
        if(QO_FULL_DEBUG_INFO)
          target_compile_options(${exe} PRIVATE -O0 -g ${QO_TEST_CODE_FLAGS})
        else()
          target_compile_options(${exe} PRIVATE -O0 -g1 ${QO_TEST_CODE_FLAGS})
        endif()
      endif()
      # The fixture folder relative to the source root: no absolute path
      # reaches a compile line (tools/testsupport/qo_test_paths.h finds the
      # root at run time), so checkouts share one compiler cache.
      target_compile_definitions(${exe} PRIVATE QO_TEST_FIXTURES_DIR="${rel}/fixtures")
      set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
      add_test(NAME ${exe} COMMAND ${exe} --gtest_filter=-*Isolated.*
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}")
      # QO_TEST_ENV_MODIFICATION: what the sanitizer flavour sets in the
      # tests' environment besides (CMakeLists.txt).
      set(extra "")
      set(isolatedTimeout 700)
      if(QO_ISOLATED_TEST_TIMEOUT)
        set(isolatedTimeout ${QO_ISOLATED_TEST_TIMEOUT})
      endif()
      if(QO_TEST_ENV_MODIFICATION)
        set(extra ENVIRONMENT_MODIFICATION "${QO_TEST_ENV_MODIFICATION}")
      endif()
      set_tests_properties(${exe} PROPERTIES TIMEOUT 600
        ENVIRONMENT "QO_SOURCE_ROOT=${CMAKE_CURRENT_SOURCE_DIR}" ${extra})
      gtest_discover_tests(${exe}
        TEST_FILTER "*Isolated.*"
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY "${CMAKE_BINARY_DIR}"
        PROPERTIES TIMEOUT ${isolatedTimeout}
                   ENVIRONMENT "QO_SOURCE_ROOT=${CMAKE_CURRENT_SOURCE_DIR}" ${extra})
    endforeach()
  endforeach()
endfunction()
