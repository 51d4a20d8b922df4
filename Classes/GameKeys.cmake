# The keys the game and its bundle build share, as cache settings with the project's defaults.
set(TESSEL_DATA_FILE_KEY "tessel-tables-16" CACHE STRING "Key of the enciphered data tables: 16 characters")
set(TESSEL_ARCHIVE_KEY "0x7a3c19e5;0x5d21b08f;0xc4e8f602;0x1b96d74a"
  CACHE STRING "Texture-archive key: four 32-bit words, separated by semicolons")
set(TESSEL_SAVE_PASSWORD "tS4v" CACHE STRING "Password of the save database: 4 ASCII characters")

string(LENGTH "${TESSEL_DATA_FILE_KEY}" _tessel_key_length)
if(NOT _tessel_key_length EQUAL 16 OR TESSEL_DATA_FILE_KEY MATCHES "[\"\\\\]")
  message(FATAL_ERROR "TESSEL_DATA_FILE_KEY must be 16 characters without quotes or backslashes")
endif()
list(LENGTH TESSEL_ARCHIVE_KEY _tessel_archive_words)
if(NOT _tessel_archive_words EQUAL 4)
  message(FATAL_ERROR "TESSEL_ARCHIVE_KEY must hold four 32-bit words separated by semicolons")
endif()
foreach(_w IN LISTS TESSEL_ARCHIVE_KEY)
  if(NOT _w MATCHES "^(0x[0-9a-fA-F]+|[0-9]+)$")
    message(FATAL_ERROR "TESSEL_ARCHIVE_KEY word '${_w}' is not a number")
  endif()
endforeach()
string(REPLACE ";" "u, " TESSEL_ARCHIVE_KEY_WORDS "${TESSEL_ARCHIVE_KEY}")
set(TESSEL_ARCHIVE_KEY_WORDS "${TESSEL_ARCHIVE_KEY_WORDS}u")
string(LENGTH "${TESSEL_SAVE_PASSWORD}" _tessel_password_length)
if(NOT _tessel_password_length EQUAL 4 OR NOT TESSEL_SAVE_PASSWORD MATCHES "^[ -~]+$"
   OR TESSEL_SAVE_PASSWORD MATCHES "[\"\\\\]")
  message(FATAL_ERROR "TESSEL_SAVE_PASSWORD must be 4 printable ASCII characters without quotes or backslashes")
endif()

set(TESSEL_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file(${CMAKE_CURRENT_LIST_DIR}/ground/GameKeys.h.in ${TESSEL_GENERATED_DIR}/ground/GameKeys.h @ONLY)
