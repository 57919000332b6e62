# Fails the build when ZORUVU.EXE imports a DLL it must load only when first needed: the
# compiler driver links the shell by default, so a new direct call would slip in unnoticed.
# Also when it carries the benchmark's probe (bench/zvbench.cpp), which only ZVBENCH.EXE may:
# its registered message's name is then among the program's strings.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read the import table of ${EXE}")
endif()
string(TOUPPER "${dump}" upper)
foreach(dll SHELL32 COMDLG32 OLE32)
    if(upper MATCHES "DLL NAME: ${dll}\\.DLL")
        message(FATAL_ERROR "${EXE} imports ${dll}.DLL directly; call it through services/host/lazydll.h")
    endif()
endforeach()
file(STRINGS ${EXE} probe REGEX "ZORUVU_BENCH")
if(probe)
    message(FATAL_ERROR
            "${EXE} carries the benchmark's probe (\"${probe}\"); it belongs in ZVBENCH.EXE only")
endif()
