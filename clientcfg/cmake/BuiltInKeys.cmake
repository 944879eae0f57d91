# The client's built-in keys, a setting of the build that never enters the sources.
#
# CLIENTCFG_BUILT_IN_KEYS_FILE names a text file of five lines "name = value" ("#" comments and
# blank lines allowed):
#   EmbeddedKey1        50 printable ASCII characters (seals passphrases held in memory)
#   EmbeddedKey2        50 printable ASCII characters, not equal to EmbeddedKey1 (seals private
#                       keys that have no passphrase)
#   ProfilePasswordKey  52 lower-case ASCII letters and digits (opens passwords stored in profiles)
#   ProxyPasswordCipherKey, ProxyPasswordMacKey
#                       32 lower-case hex digits each (the two 16-byte keys of the stored proxy password)
# When the variable is empty, the first configure writes random values into
# ${CMAKE_BINARY_DIR}/clientcfg/BuiltInKeys.txt (owner read/write only) and later configures keep
# them. The values are compiled into a generated source in the build tree; nothing prints them.

set(CLIENTCFG_BUILT_IN_KEYS_FILE "" CACHE FILEPATH
    "File holding the client's built-in keys (EmbeddedKey1, EmbeddedKey2, ProfilePasswordKey); empty: random values generated into the build tree")

set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)

# The two proxy password key lines, 16 random bytes each, for a generated keys file.
function(clientcfg_random_proxy_key_lines out)
    file(READ /dev/urandom random LIMIT 32 HEX)
    string(LENGTH "${random}" length)
    if(NOT length EQUAL 64)
        message(FATAL_ERROR "Could not read random bytes for the built-in keys from /dev/urandom")
    endif()
    string(SUBSTRING "${random}" 0 32 cipher)
    string(SUBSTRING "${random}" 32 32 mac)
    set(${out} "ProxyPasswordCipherKey = ${cipher}\nProxyPasswordMacKey = ${mac}\n" PARENT_SCOPE)
endfunction()

function(clientcfg_generate_keys_file path)
    # 76 random bytes as 152 hex digits: 50 + 50 + 52 characters.
    file(READ /dev/urandom random LIMIT 76 HEX)
    string(LENGTH "${random}" length)
    clientcfg_random_proxy_key_lines(proxy_lines)
    if(NOT length EQUAL 152)
        message(FATAL_ERROR "Could not read random bytes for the built-in keys from /dev/urandom")
    endif()
    string(SUBSTRING "${random}" 0 50 key1)
    string(SUBSTRING "${random}" 50 50 key2)
    string(SUBSTRING "${random}" 100 52 profile)
    file(WRITE ${path}.new
        "# Built-in keys of this build tree, generated at random. Keep private.\n"
        "EmbeddedKey1 = ${key1}\nEmbeddedKey2 = ${key2}\nProfilePasswordKey = ${profile}\n${proxy_lines}")
    file(CHMOD ${path}.new PERMISSIONS OWNER_READ OWNER_WRITE)
    file(RENAME ${path}.new ${path})
endfunction()

# Reads the keys file into key_<name> variables of the caller, refusing a faulty file.
function(clientcfg_read_keys_file path)
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "Built-in keys file ${path} does not exist")
    endif()
    file(STRINGS ${path} lines)
    set(seen "")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()
        if(NOT line MATCHES "^([A-Za-z0-9]+)[ \t]*=[ \t]*(.*)$")
            message(FATAL_ERROR "Built-in keys file ${path}: a line is not of the form name = value")
        endif()
        set(name ${CMAKE_MATCH_1})
        set(value "${CMAKE_MATCH_2}")
        if(NOT name MATCHES "^(EmbeddedKey1|EmbeddedKey2|ProfilePasswordKey|ProxyPasswordCipherKey|ProxyPasswordMacKey)$")
            message(FATAL_ERROR "Built-in keys file ${path}: unknown name ${name}")
        endif()
        if(name IN_LIST seen)
            message(FATAL_ERROR "Built-in keys file ${path}: ${name} is given twice")
        endif()
        list(APPEND seen ${name})
        if(name STREQUAL "ProfilePasswordKey")
            set(pattern "^[a-z0-9]+$")
            set(wanted 52)
        elseif(name MATCHES "^ProxyPassword")
            set(pattern "^[0-9a-f]+$")
            set(wanted 32)
        else()
            # Printable ASCII without the quote and the backslash, so the value is a plain C++ literal.
            set(pattern "^[] !#-[^-~]+$")
            set(wanted 50)
        endif()
        string(LENGTH "${value}" length)
        if(NOT length EQUAL wanted OR NOT value MATCHES "${pattern}")
            message(FATAL_ERROR "Built-in keys file ${path}: ${name} must be ${wanted} characters of its alphabet")
        endif()
        set(key_${name} "${value}" PARENT_SCOPE)
        set(check_${name} "${value}")
    endforeach()
    foreach(name EmbeddedKey1 EmbeddedKey2 ProfilePasswordKey ProxyPasswordCipherKey ProxyPasswordMacKey)
        if(NOT name IN_LIST seen)
            message(FATAL_ERROR "Built-in keys file ${path}: ${name} is missing")
        endif()
    endforeach()
    if(check_EmbeddedKey1 STREQUAL check_EmbeddedKey2)
        message(FATAL_ERROR "Built-in keys file ${path}: EmbeddedKey1 and EmbeddedKey2 must differ")
    endif()
endfunction()

if(CLIENTCFG_BUILT_IN_KEYS_FILE)
    set(keys_file ${CLIENTCFG_BUILT_IN_KEYS_FILE})
else()
    set(keys_file ${CMAKE_CURRENT_BINARY_DIR}/BuiltInKeys.txt)
    if(NOT EXISTS ${keys_file})
        clientcfg_generate_keys_file(${keys_file})
    else()
        # A file generated before the proxy password keys existed gets them appended.
        file(STRINGS ${keys_file} proxy_key_lines REGEX "^ProxyPasswordCipherKey")
        if(NOT proxy_key_lines)
            clientcfg_random_proxy_key_lines(proxy_lines)
            file(APPEND ${keys_file} "${proxy_lines}")
        endif()
    endif()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${keys_file})
clientcfg_read_keys_file(${keys_file})

configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/BuiltInKeyValues.cpp.in ${generated_dir}/BuiltInKeyValues.cpp @ONLY)
file(CHMOD ${generated_dir}/BuiltInKeyValues.cpp PERMISSIONS OWNER_READ OWNER_WRITE)
target_sources(clientcfg PRIVATE ${generated_dir}/BuiltInKeyValues.cpp)
