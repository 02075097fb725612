# Shader programs carried as data: tools/shadercomp compiles every program a
# manifest lists into byte arrays, in a generated .cpp with a header of
# declarations, and a compile error fails the build with the compiler's
# messages. The header is included as "shaders/<stem>.h".

# qo_shader_arrays(<target> <manifest> <stem>): adds the arrays of <manifest>
# to <target>; they are made again when the manifest, a source or a file the
# sources include changes, or the compiler itself.
function(qo_shader_arrays target manifest stem)
  set(dir "${CMAKE_BINARY_DIR}/generated/shaders")
  file(MAKE_DIRECTORY "${dir}")
  add_custom_command(
    OUTPUT "${dir}/${stem}.cpp" "${dir}/${stem}.h"
    COMMAND shadercomp "${manifest}" "${dir}/${stem}.cpp" "${dir}/${stem}.h" "${dir}/${stem}.d"
    DEPENDS shadercomp "${manifest}"
    DEPFILE "${dir}/${stem}.d"
    COMMENT "Compiling the shader programs of ${manifest}"
    VERBATIM)
  target_sources(${target} PRIVATE "${dir}/${stem}.cpp" "${dir}/${stem}.h")
  target_include_directories(${target} PUBLIC "${CMAKE_BINARY_DIR}/generated")
endfunction()
