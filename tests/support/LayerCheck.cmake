# Fails when a file includes a folder above its own layer. Layers, bottom to top, by folder:
#   0 engine/
#   1 the core: data/ and shell/core/
#   2 the roles: users/roles/
#   3 the lists and their windows: customers/, worklog/
#   4 the windows that combine them: users/, workbench/
#   5 the program: shell/
# dbattach/ and tools/ stand apart: besides their own folder they include only engine/, the core's
# workstation clock and its program start (command line and display check). No product file includes tests/ or bench/.
# cmake -DSOURCE_DIR=<tree> -P LayerCheck.cmake
cmake_minimum_required(VERSION 3.25)

# The layer of a file, or "" outside the layered folders; the deepest folder rule wins.
function(layer_of path out)
    set(layer "")
    if(path MATCHES "^engine/")
        set(layer 0)
    elseif(path MATCHES "^(data|shell/core)/")
        set(layer 1)
    elseif(path MATCHES "^users/roles/")
        set(layer 2)
    elseif(path MATCHES "^(customers|worklog)/")
        set(layer 3)
    elseif(path MATCHES "^(users|workbench)/")
        set(layer 4)
    elseif(path MATCHES "^shell/")
        set(layer 5)
    endif()
    set(${out} "${layer}" PARENT_SCOPE)
endfunction()

set(folders engine data shell users customers worklog workbench dbattach tools)
set(globs)
foreach(folder ${folders})
    list(APPEND globs "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
endforeach()
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" ${globs})

set(violations 0)
foreach(path ${files})
    string(REGEX MATCH "^[^/]+" own "${path}")
    layer_of("${path}" ownLayer)
    file(STRINGS "${SOURCE_DIR}/${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
        string(REGEX MATCH "^[^/]+" target "${included}")
        set(bad "")
        if(target STREQUAL "tests" OR target STREQUAL "bench")
            set(bad "test code")
        elseif(own STREQUAL "dbattach" OR own STREQUAL "tools")
            if(NOT target STREQUAL own AND NOT target STREQUAL "engine"
               AND NOT included MATCHES "^shell/core/(WorkstationClock|ProgramStart)\\.h$")
                set(bad "more than the engine")
            endif()
        elseif(target IN_LIST folders)
            layer_of("${included}" includedLayer)
            if(includedLayer STREQUAL "" OR includedLayer GREATER ownLayer)
                set(bad "a higher layer")
            endif()
        endif()
        if(bad)
            message(SEND_ERROR "${path} includes ${bad}: ${included}")
            math(EXPR violations "${violations} + 1")
        endif()
    endforeach()
endforeach()

list(LENGTH files checked)
if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) against the layers")
endif()
message(STATUS "${checked} files keep to their layers")
