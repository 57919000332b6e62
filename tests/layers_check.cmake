# The layer check itself: a tree that keeps its layers passes, and each way of breaking them
# (a lower folder including a higher one, in a layer or across layers; a file loose in a
# layer's top folder) fails with the file named.
#   cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -P tests/layers_check.cmake
function(make_tree root)
    file(REMOVE_RECURSE ${root})
    foreach(dir pure model/persist model/items services/launch views/ui app)
        file(MAKE_DIRECTORY ${root}/${dir})
    endforeach()
    file(WRITE ${root}/pure/a.h "int a();\n")
    file(WRITE ${root}/model/items/b.h "#include \"pure/a.h\"\n#include \"model/persist/p.h\"\n")
    file(WRITE ${root}/model/persist/p.h "#include \"pure/a.h\"\n")
    file(WRITE ${root}/services/launch/c.h "#include \"model/items/b.h\"\n")
    file(WRITE ${root}/views/ui/d.h "#include \"services/launch/c.h\"\n")
    file(WRITE ${root}/app/e.cpp "#include \"views/ui/d.h\"\n")
endfunction()

function(run_check root expect_fail what)
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${SOURCE}/cmake/layers.cmake
                    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    if(expect_fail AND rc EQUAL 0)
        message(FATAL_ERROR "the layer check let through ${what}")
    endif()
    if(NOT expect_fail AND NOT rc EQUAL 0)
        message(FATAL_ERROR "the layer check failed a sound tree: ${err}")
    endif()
    if(expect_fail)
        message(STATUS "refused as it should be (${what}): ${err}")
    endif()
endfunction()

set(tree ${WORK}/layers_check)
make_tree(${tree})
run_check(${tree} FALSE "")

# The real tree passes too.
run_check(${SOURCE} FALSE "")

make_tree(${tree})
file(WRITE ${tree}/model/items/bad.cpp "#include \"views/ui/d.h\"\n")
run_check(${tree} TRUE "the model including a view")

make_tree(${tree})
file(WRITE ${tree}/model/persist/bad.cpp "#include \"model/items/b.h\"\n")
run_check(${tree} TRUE "a model folder including a higher one of its own layer")

make_tree(${tree})
file(WRITE ${tree}/services/launch/bad.h "#  include  \"app/e.h\"\n")
run_check(${tree} TRUE "services including the application")

make_tree(${tree})
file(WRITE ${tree}/views/loose.cpp "int x;\n")
run_check(${tree} TRUE "a file loose in a layer's top folder")

file(REMOVE_RECURSE ${tree})
