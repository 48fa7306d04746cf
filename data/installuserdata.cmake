# Creates the user data of a new installation in PROGRAM_FOLDER, each part only when it is
# missing: the catalogue, the delivered libraries and the multi-segment prompt folders.
# Called by the build with PROGRAM_FOLDER, DATA_DIR and MAKE_CATALOGUE set.

file(MAKE_DIRECTORY ${PROGRAM_FOLDER}/config)
# The delivered libraries are made whole only where they still stand: once the catalogue
# exists, a library folder that is gone was renamed by the user and must not come back.
if(EXISTS ${PROGRAM_FOLDER}/config/kvt.mdb)
    set(newInstallation FALSE)
else()
    set(newInstallation TRUE)
endif()
execute_process(
    COMMAND ${MAKE_CATALOGUE} ${DATA_DIR}/catalogue.sql ${PROGRAM_FOLDER}/config/kvt.mdb
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "The catalogue could not be created")
endif()

# A copy of a folder's files, made only when the destination folder does not exist yet.
function(create_folder_from source destination)
    if(EXISTS ${destination})
        return()
    endif()
    file(MAKE_DIRECTORY ${destination})
    if(source)
        file(GLOB files ${source}/*)
        file(COPY ${files} DESTINATION ${destination})
    endif()
endfunction()

# library: folder name; model: the template its settings file is made from.
function(create_library library model)
    set(folder ${PROGRAM_FOLDER}/${library})
    if(NOT newInstallation AND NOT EXISTS ${folder})
        return()
    endif()
    file(MAKE_DIRECTORY ${folder})
    if(NOT EXISTS ${folder}/config.ini)
        file(READ ${DATA_DIR}/templates/${model}/config.ini template)
        file(READ ${DATA_DIR}/libraries/${library}/settings.ini choices)
        file(WRITE ${folder}/config.ini "${template}\n${choices}")
    endif()
    if(EXISTS ${DATA_DIR}/libraries/${library}/src)
        create_folder_from(${DATA_DIR}/libraries/${library}/src ${folder}/src)
    else()
        create_folder_from("" ${folder}/src)
    endif()
    create_folder_from("" ${folder}/RAZUDUZU)
endfunction()

create_library(Default 0)
create_library(MultiSegment 2)

create_folder_from(${DATA_DIR}/ogm/src ${PROGRAM_FOLDER}/ogm/src)
create_folder_from("" ${PROGRAM_FOLDER}/ogm/RAZUDUZU)
