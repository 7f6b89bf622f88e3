# SPDX-FileCopyrightText: 2026 The Pixelzaun authors
# SPDX-License-Identifier: MIT
# The libraries pinned in scripts/debian-sources.txt, as scripts/fetch-sources.sh
# (run by scripts/setup.sh) left them in build/debian-sources/. Sets
# STB_SOURCE_DIR and LIBDEFLATE_SOURCE_DIR, and <package>_DEBIAN_VERSION for
# each pin; a folder that is missing or holds another version stops the
# configure step. Nothing is read from the machine's own /usr/include.
set(PIXELZAUN_DEBIAN_SOURCES ${PROJECT_SOURCE_DIR}/build/debian-sources CACHE PATH
    "Where scripts/fetch-sources.sh put the pinned Debian sources")
set(pins_file ${PROJECT_SOURCE_DIR}/scripts/debian-sources.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pins_file})
file(STRINGS ${pins_file} pins REGEX "^[a-z]")
foreach(line IN LISTS pins)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 0 package)
    list(GET fields 1 version)
    set(stamp ${PIXELZAUN_DEBIAN_SOURCES}/${package}/debian-version)
    set(have "")
    if(EXISTS ${stamp})
        file(STRINGS ${stamp} have LIMIT_COUNT 1)
    endif()
    if(NOT have STREQUAL version)
        message(FATAL_ERROR "${package} ${version} is not in ${PIXELZAUN_DEBIAN_SOURCES}: run scripts/setup.sh")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${stamp})
    set(${package}_DEBIAN_VERSION ${version})
endforeach()
set(STB_SOURCE_DIR ${PIXELZAUN_DEBIAN_SOURCES}/libstb)
set(LIBDEFLATE_SOURCE_DIR ${PIXELZAUN_DEBIAN_SOURCES}/libdeflate)
