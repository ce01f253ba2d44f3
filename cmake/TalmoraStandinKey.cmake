# The service stand-in's key pair for signing its component list, made with libsodium
# once per build folder (standin-key/ in it; never in the sources). Sets
#   TALMORA_STANDIN_KEY_DIR     the folder holding clave.sec and clave.pub
#   TALMORA_STANDIN_PUBLIC_KEY  the public key, standard Base64
# Only the stand-in's client program (norquill-standin) is built to trust this key.
set(TALMORA_STANDIN_KEY_DIR "${CMAKE_BINARY_DIR}/standin-key")
if(NOT EXISTS "${TALMORA_STANDIN_KEY_DIR}/clave.sec" OR NOT EXISTS "${TALMORA_STANDIN_KEY_DIR}/clave.pub")
  file(MAKE_DIRECTORY "${TALMORA_STANDIN_KEY_DIR}")
  try_run(standin_key_run standin_key_compiled
    SOURCES "${PROJECT_SOURCE_DIR}/tools/service-standin/key/make_key_pair.c"
    LINK_LIBRARIES PkgConfig::SODIUM
    COMPILE_OUTPUT_VARIABLE standin_key_compile_output
    ARGS "${TALMORA_STANDIN_KEY_DIR}/clave.sec" "${TALMORA_STANDIN_KEY_DIR}/clave.pub")
  if(NOT standin_key_compiled OR NOT standin_key_run EQUAL 0)
    message(FATAL_ERROR "The service stand-in's key pair could not be made:\n"
                        "${standin_key_compile_output}")
  endif()
endif()
file(STRINGS "${TALMORA_STANDIN_KEY_DIR}/clave.pub" TALMORA_STANDIN_PUBLIC_KEY LIMIT_COUNT 1)
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  "${TALMORA_STANDIN_KEY_DIR}/clave.pub")
