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

# qo_shader_texts(<target>): the uber-shader's texts (shaders/*.hlsl) as a
# table the program carries, with the shader build stamp made from them, the
# shader builder's sources (with the key, manager and cache code that decide
# what a cached shader is) and the compiler's own stamp (tools/shadertexts).
function(qo_shader_texts target)
  set(dir "${CMAKE_BINARY_DIR}/generated/shaders")
  file(MAKE_DIRECTORY "${dir}")
  file(GLOB texts CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/shaders/*.hlsl")
  list(SORT texts)
  file(GLOB builder CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/davade/shaderBuilder/*.cpp"
                                      "${CMAKE_SOURCE_DIR}/davade/shaderBuilder/*.h"
                                      "${CMAKE_SOURCE_DIR}/davade/qo3d/qoshader*.cpp"
                                      "${CMAKE_SOURCE_DIR}/davade/qo3d/qoshader*.h")
  list(SORT builder)
  add_custom_command(
    OUTPUT "${dir}/shadertexts.cpp"
    COMMAND shadertexts "${dir}/shadertexts.cpp" ${texts} -- ${builder}
    DEPENDS shadertexts ${texts} ${builder}
    COMMENT "Making the shader texts and the shader build stamp"
    VERBATIM)
  target_sources(${target} PRIVATE "${dir}/shadertexts.cpp")
endfunction()
