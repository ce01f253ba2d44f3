# The Spanish (Colombia) Hunspell dictionary, embedded into talmora_text at build time.
# Its files come from the npm package dictionary-es-co, installed by scripts/install-deps
# into scripts/deps/npm/dictionary-es-co; embed_es_co_dictionary adjusts them to the form
# the speller loads and writes the C++ source that holds them. The package's licence is
# copied beside the adjusted files and installed with the program.

include(GNUInstallDirs)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET GLOBAL hunspell)

set(TALMORA_DICTIONARY_ES_CO_DIR
    "${PROJECT_SOURCE_DIR}/scripts/deps/npm/dictionary-es-co/node_modules/dictionary-es-co"
    CACHE PATH "Folder of the installed dictionary-es-co npm package")

# A fresh checkout that skipped scripts/install-deps gets the locked package here.
set(_es_co_npm_dir "${PROJECT_SOURCE_DIR}/scripts/deps/npm/dictionary-es-co")
if(NOT EXISTS "${TALMORA_DICTIONARY_ES_CO_DIR}/index.aff"
   AND TALMORA_DICTIONARY_ES_CO_DIR STREQUAL "${_es_co_npm_dir}/node_modules/dictionary-es-co")
  find_program(NPM_EXECUTABLE npm)
  if(NPM_EXECUTABLE)
    message(STATUS "Installing dictionary-es-co with npm ci")
    execute_process(
      COMMAND "${NPM_EXECUTABLE}" ci --no-audit --no-fund --loglevel=error
      WORKING_DIRECTORY "${_es_co_npm_dir}")
  endif()
endif()

foreach(file index.aff index.dic license)
  if(NOT EXISTS "${TALMORA_DICTIONARY_ES_CO_DIR}/${file}")
    message(FATAL_ERROR
      "dictionary-es-co is missing ${file} in ${TALMORA_DICTIONARY_ES_CO_DIR}: "
      "run scripts/install-deps")
  endif()
endforeach()

add_executable(embed_es_co_dictionary tools/embed_es_co_dictionary.cpp)
talmora_target_defaults(embed_es_co_dictionary)

set(_es_co_dir "${CMAKE_CURRENT_BINARY_DIR}/dictionary-es-co")
set(_es_co_source "${CMAKE_CURRENT_BINARY_DIR}/generated/embedded_dictionary.cpp")
file(MAKE_DIRECTORY "${_es_co_dir}" "${CMAKE_CURRENT_BINARY_DIR}/generated")

add_custom_command(
  OUTPUT "${_es_co_source}" "${_es_co_dir}/es_CO.aff" "${_es_co_dir}/es_CO.dic"
         "${_es_co_dir}/LICENSE.txt"
  COMMAND embed_es_co_dictionary
          "${TALMORA_DICTIONARY_ES_CO_DIR}/index.aff" "${TALMORA_DICTIONARY_ES_CO_DIR}/index.dic"
          "${_es_co_source}" "${_es_co_dir}"
  COMMAND ${CMAKE_COMMAND} -E copy "${TALMORA_DICTIONARY_ES_CO_DIR}/license"
          "${_es_co_dir}/LICENSE.txt"
  DEPENDS embed_es_co_dictionary
          "${TALMORA_DICTIONARY_ES_CO_DIR}/index.aff" "${TALMORA_DICTIONARY_ES_CO_DIR}/index.dic"
          "${TALMORA_DICTIONARY_ES_CO_DIR}/license"
  COMMENT "Embedding the es_CO Hunspell dictionary"
  VERBATIM)

target_sources(talmora_text PRIVATE "${_es_co_source}")
set_source_files_properties("${_es_co_source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_link_libraries(talmora_text PRIVATE PkgConfig::HUNSPELL)

install(FILES "${_es_co_dir}/LICENSE.txt"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/norquill/dictionary-es-co")
