# Compiles a data file into a target as a byte array.
#   talmora_embed_file(target FILE path SYMBOL name [NAMESPACE ns])
# defines `std::string_view ns::name()` (default namespace talmora::embedded) returning the
# file's bytes exactly as they are on disk. The source is regenerated when the file changes.
set(TALMORA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TalmoraEmbedScript.cmake)

function(talmora_embed_file target)
  cmake_parse_arguments(E "" "FILE;SYMBOL;NAMESPACE" "" ${ARGN})
  if(NOT E_NAMESPACE)
    set(E_NAMESPACE talmora::embedded)
  endif()
  get_filename_component(input "${E_FILE}" ABSOLUTE)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${E_SYMBOL}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${E_SYMBOL}
            -DNAMESPACE=${E_NAMESPACE} -P ${TALMORA_EMBED_SCRIPT}
    DEPENDS "${input}" ${TALMORA_EMBED_SCRIPT}
    COMMENT "Embedding ${E_FILE}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
  # Every embedded file names its bytes kBytes; each compiles on its own.
  set_source_files_properties("${output}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
