# Fails when a source file includes a header of a folder above its own layer, or when two
# folders include each other. Every folder has a rank; a file may include headers of its own
# folder and of folders of a lower rank only ("resource.h", the module's shared ID header, and
# the add-in kit's header stand below them all). The pure folder's files are also compiled by
# the host's compiler when there is one: they must build without the Win32 headers.
#   cmake -DROOT=<source folder> -P cmake/layers.cmake
set(RANKS
    kit 0
    pure 1
    persist 2 settings 3 items 4
    host 5 faces 6 tasks 7 launch 8 addins 9
    ui 10 dialogs 11 buttons 12
    app 13)
list(LENGTH RANKS n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET RANKS ${i} folder)
    list(GET RANKS ${j} rank)
    set(RANK_${folder} ${rank})
endforeach()

set(failures "")
foreach(i RANGE 0 ${last} 2)
    list(GET RANKS ${i} folder)
    file(GLOB sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.c)
    foreach(source ${sources})
        file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z0-9_]+/")
        foreach(line ${includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([A-Za-z0-9_]+)/.*" "\\1" target "${line}")
            if(target STREQUAL folder)
                continue()
            endif()
            if(NOT DEFINED RANK_${target})
                continue()    # not a folder of the program's layers
            endif()
            if(NOT RANK_${target} LESS RANK_${folder})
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
