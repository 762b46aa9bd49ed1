# Run by cpack on its staging tree before it packs it: every directory
# 0755. CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS asks for that, but the
# directories are made through mkdir, which a restrictive umask (077, 027)
# still cuts down.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
set(directories "${CPACK_TEMPORARY_DIRECTORY}")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    list(APPEND directories "${entry}")
  endif()
endforeach()
file(CHMOD ${directories} DIRECTORY_PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
