# cmake -DFROM=dir -DTO=dir -P copy_missing.cmake
# Copies the files of FROM into TO that TO does not have yet. The tileset definitions beside a
# built editor hold the user's presets: a rebuild must not put the shipped ones back over them.
file(MAKE_DIRECTORY "${TO}")
file(GLOB _files RELATIVE "${FROM}" "${FROM}/*")
foreach(_f ${_files})
  if(NOT EXISTS "${TO}/${_f}")
    file(COPY "${FROM}/${_f}" DESTINATION "${TO}")
  endif()
endforeach()
