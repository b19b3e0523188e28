# The pure parts of Plindor, built into both the Linux and the Windows library.
set(plindorSharedSources
  ${CMAKE_CURRENT_LIST_DIR}/BoundedText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OsDescription.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextFormats.cpp)

# Linux answers its questions from these.
set(plindorLinuxSources
  ${CMAKE_CURRENT_LIST_DIR}/LinuxOsDescription.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProxyEnvironment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utf16Text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VersionResourceReader.cpp)
