# Fails when a source file includes a header of a folder above its own layer, or when two
# folders include each other. The layers are the top folders (pure, model, services, views,
# app); within a layer every sub-folder has a rank of its own. A file may include headers of
# its own folder and of folders of a lower rank only ("resource.h", the module's shared ID
# header, and the add-in kit's header stand below them all). The pure folder's files are also
# compiled by the host's compiler when there is one: they must build without the Win32 headers.
#   cmake -DROOT=<source folder> -P cmake/layers.cmake
set(RANKS
    kit 0
    pure 1
    model/persist 2 model/settings 3 model/items 4
    services/host 5 services/faces 6 services/tasks 7 services/launch 8 services/addins 9
    views/ui 10 views/dialogs 11 views/buttons 12
    app 13)
list(LENGTH RANKS n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET RANKS ${i} folder)
    list(GET RANKS ${j} rank)
    string(REPLACE "/" "_" key "${folder}")
    set(RANK_${key} ${rank})
endforeach()

# A layer's top folder holds its sub-folders only: a file there would belong to no rank.
foreach(layer model services views)
    file(GLOB loose ${ROOT}/${layer}/*.cpp ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.c)
    if(loose)
        message(FATAL_ERROR "Layers: ${layer}/ holds files of its own: ${loose}")
    endif()
endforeach()

set(failures "")
foreach(i RANGE 0 ${last} 2)
    list(GET RANKS ${i} folder)
    file(GLOB sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.c)
    foreach(source ${sources})
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z0-9_]+/")
        foreach(line ${includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([A-Za-z0-9_/]+)/[^/\"]*\".*" "\\1"
                   target "${line}")
            # "model/items/x.h" names the folder model/items; "pure/x.h" names pure.
            string(REGEX MATCH "^[A-Za-z0-9_]+(/[A-Za-z0-9_]+)?" target "${target}")
            if(target STREQUAL folder)
                continue()
            endif()
            string(REPLACE "/" "_" key "${target}")
            string(REPLACE "/" "_" own "${folder}")
            if(NOT DEFINED RANK_${key})
                continue()    # not a folder of the program's layers
            endif()
            if(NOT RANK_${key} LESS RANK_${own})
                file(RELATIVE_PATH rel ${ROOT} ${source})
                string(APPEND failures "\n  ${rel}: ${line} (${target} is not below ${folder})")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "Layers: a folder includes a header of a folder above it:${failures}")
endif()

# The pure code builds on the host, without <windows.h>.
find_program(HOST_CXX NAMES g++ c++ clang++)
if(HOST_CXX)
    file(GLOB pure_sources ${ROOT}/pure/*.cpp)
    foreach(source ${pure_sources})
        execute_process(COMMAND ${HOST_CXX} -std=c++17 -fsyntax-only -Wall -Wextra -Werror
                                -I${ROOT} ${source}
                        RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
        if(NOT rc EQUAL 0)
            message(FATAL_ERROR "Layers: ${source} does not build on the host without Win32:\n${err}")
        endif()
    endforeach()
endif()
