# Run by cpack once the packages are made (CPACK_POST_BUILD_SCRIPTS), with
# CPACK_PACKAGE_FILES naming them.
#
# CPack 3.25 gives every package with a library under /usr/lib a postinst and a
# postrm that only run ldconfig, and no setting leaves them out. Debian runs
# ldconfig through the trigger our library packages declare instead, and flags
# the scripts; so each package holding them is unpacked with its control files
# and built again without them. A script that does anything else is ours, and is
# never dropped.
set(generated_postinst "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"configure\" ]; then\n\tldconfig\nfi\n")
set(generated_postrm "#!/bin/sh\n\nset -e\n\nif [ \"$1\" = \"remove\" ]; then\n\tldconfig\nfi\n")

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(tree ${package}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb --raw-extract ${package} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    set(changed FALSE)
    foreach(script postinst postrm)
        set(path ${tree}/DEBIAN/${script})
        if(NOT EXISTS ${path})
            continue()
        endif()
        file(READ ${path} text)
        if(NOT "${text}" STREQUAL "${generated_${script}}")
            message(FATAL_ERROR "${package}: its ${script} does more than run ldconfig:\n${text}")
        endif()
        file(REMOVE ${path})
        set(changed TRUE)
    endforeach()
    if(changed)
        execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${tree} ${package}
            OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE_RECURSE ${tree})
endforeach()
