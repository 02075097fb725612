# The game's data folder in the build tree: a copy of data/ with the files the
# content tool writes from its descriptions (tools/content/data/*.txt) beside
# it. The game runs from <build>/data (play.sh, the end-to-end test, the
# benchmarks); nothing of it is generated in the checkout.
#
# Each file of data/ is copied by a rule of its own, so an edit copies only
# that file. The content tool runs again when it or a description changes, or
# when a file it wrote has gone; its stamp lies outside the data folder.
set(QO_DATA_DIR "${CMAKE_BINARY_DIR}/data")

file(GLOB_RECURSE QO_DATA_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/data/*")
set(QO_DATA_COPIES "")
foreach(src IN LISTS QO_DATA_SOURCES)
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/data" "${src}")
  set(dst "${QO_DATA_DIR}/${rel}")
  add_custom_command(OUTPUT "${dst}"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${src}" "${dst}"
    DEPENDS "${src}"
    COMMENT "Copying data/${rel}"
    VERBATIM)
  list(APPEND QO_DATA_COPIES "${dst}")
endforeach()

file(GLOB QO_CONTENT_DESCRIPTIONS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/content/data/*.txt")
list(SORT QO_CONTENT_DESCRIPTIONS)
set(QO_CONTENT_STAMP "${CMAKE_BINARY_DIR}/CMakeFiles/qo_content.stamp")
# The files the tool wrote are listed beside the stamp; a check that runs on
# every build touches QO_CONTENT_CHECK when one of them has gone, so a deleted
# generated file is written again.
set(QO_CONTENT_MANIFEST "${CMAKE_BINARY_DIR}/CMakeFiles/qo_content.files")
set(QO_CONTENT_CHECK "${CMAKE_BINARY_DIR}/CMakeFiles/qo_content.check")
set(QO_CONTENT_FILES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/QoContentFiles.cmake")
add_custom_target(qo_content_check
  COMMAND "${CMAKE_COMMAND}" -DMODE=check "-DDATA_DIR=${QO_DATA_DIR}"
    "-DMANIFEST=${QO_CONTENT_MANIFEST}" "-DCHECK=${QO_CONTENT_CHECK}" -P "${QO_CONTENT_FILES_SCRIPT}"
  BYPRODUCTS "${QO_CONTENT_CHECK}"
  COMMENT "Checking the generated data set"
  VERBATIM)
add_custom_command(OUTPUT "${QO_CONTENT_STAMP}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${QO_DATA_DIR}"
  COMMAND qo_content "${QO_DATA_DIR}" ${QO_CONTENT_DESCRIPTIONS}
  COMMAND "${CMAKE_COMMAND}" -DMODE=list "-DDATA_DIR=${QO_DATA_DIR}"
    "-DSOURCE_DATA_DIR=${CMAKE_SOURCE_DIR}/data" "-DMANIFEST=${QO_CONTENT_MANIFEST}"
    -P "${QO_CONTENT_FILES_SCRIPT}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${QO_CONTENT_STAMP}"
  DEPENDS qo_content ${QO_CONTENT_DESCRIPTIONS} ${QO_DATA_COPIES} "${QO_CONTENT_CHECK}"
    "${QO_CONTENT_FILES_SCRIPT}"
  COMMENT "Writing the generated data set into ${QO_DATA_DIR}"
  VERBATIM)

add_custom_target(qo_data ALL DEPENDS ${QO_DATA_COPIES} "${QO_CONTENT_STAMP}")
add_dependencies(qo_data qo_content_check)

if(TARGET davade_game)
  add_dependencies(davade_game qo_data)
endif()
