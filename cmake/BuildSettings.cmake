# Secrets and keys are build settings, never literals in the code. The client, the
# resource tools and the table server all read them from one generated header.
set(CLIENT_PACK_PASSWORD "kv7351" CACHE STRING "Password of the resource archive's entries")
set(CLIENT_CIPHER_KEY "6b3f1c9a4e8d2b7f5a0c3e9d1f6b8a2c4d7e0f3a9b5c1d8e2f4a6b0c7d9e1f3a"
    CACHE STRING "Packet cipher default key, 32 bytes as 64 hex digits")
set(CLIENT_CIPHER_IV "3c8e1a5f7b2d9e4c6a0f8b3d5e7c1a9f"
    CACHE STRING "Packet cipher IV, 16 bytes as 32 hex digits")
set(CLIENT_MAX_FILE_SIZE 67108864 CACHE STRING
    "Largest file or pack entry, in bytes, that the engine reads into memory (at most 4294967295)")

function(_client_hex_to_array hex out)
  string(LENGTH "${hex}" len)
  set(bytes "")
  math(EXPR last "${len} - 2")
  foreach(i RANGE 0 ${last} 2)
    string(SUBSTRING "${hex}" ${i} 2 pair)
    list(APPEND bytes "0x${pair}")
  endforeach()
  list(JOIN bytes ", " joined)
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

string(LENGTH "${CLIENT_CIPHER_KEY}" _keylen)
string(LENGTH "${CLIENT_CIPHER_IV}" _ivlen)
if(NOT _keylen EQUAL 64 OR NOT _ivlen EQUAL 32)
  message(FATAL_ERROR "CLIENT_CIPHER_KEY must be 64 and CLIENT_CIPHER_IV 32 hex digits")
endif()
if(NOT CLIENT_MAX_FILE_SIZE MATCHES "^[0-9]+$" OR CLIENT_MAX_FILE_SIZE GREATER 4294967295)
  message(FATAL_ERROR "CLIENT_MAX_FILE_SIZE must be a number of bytes below 4 GiB")
endif()
_client_hex_to_array("${CLIENT_CIPHER_KEY}" CLIENT_CIPHER_KEY_BYTES)
_client_hex_to_array("${CLIENT_CIPHER_IV}" CLIENT_CIPHER_IV_BYTES)

set(CLIENT_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
               ${CLIENT_GENERATED_DIR}/config/BuildSettings.h @ONLY)

# Header-only target for the settings: link it where they are needed.
add_library(build_settings INTERFACE)
target_include_directories(build_settings INTERFACE ${CLIENT_GENERATED_DIR})
