# Puts the read-only data of PROGRAM_FOLDER back to what the sources hold: the global settings
# file, the model templates, the language files and the tones. Runs on every build, so that a
# copy changed or removed in the program folder is made whole again; a copy that is already
# equal is not touched. Called by the build with PROGRAM_FOLDER, DATA_DIR and LANGUAGE_DIR (the
# encoded language files) set.

function(refresh source destination)
    get_filename_component(folder ${destination} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${source} ${destination} ONLY_IF_DIFFERENT)
endfunction()

refresh(${DATA_DIR}/config/config.ini ${PROGRAM_FOLDER}/config/config.ini)

file(GLOB templates RELATIVE ${DATA_DIR}/templates ${DATA_DIR}/templates/*/config.ini)
foreach(template ${templates})
    refresh(${DATA_DIR}/templates/${template} ${PROGRAM_FOLDER}/config/${template})
endforeach()

file(GLOB languages RELATIVE ${LANGUAGE_DIR} ${LANGUAGE_DIR}/*.lng)
foreach(language ${languages})
    refresh(${LANGUAGE_DIR}/${language} ${PROGRAM_FOLDER}/config/${language})
endforeach()

file(GLOB tones RELATIVE ${DATA_DIR}/tone ${DATA_DIR}/tone/*)
foreach(tone ${tones})
    refresh(${DATA_DIR}/tone/${tone} ${PROGRAM_FOLDER}/tone/${tone})
endforeach()
