# Run with -DIN=<BinaryData1.cpp as juceaide wrote it> -DOUT=<patched copy>.
# Makes the generated getNamedResourceOriginalFilename return nullptr for a null
# name instead of handing the null pointer to strcmp. Fails the build if the
# generator's output no longer has the expected shape, so a JUCE update that
# changes it is noticed rather than silently left unguarded. The copy is only
# rewritten when its text changes, so an unchanged table rebuilds nothing.

file(READ "${IN}" source)

set(guarded "if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
set(unguarded "if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)")

string(FIND "${source}" "${unguarded}" found)
if(found LESS 0)
    message(FATAL_ERROR "${IN}: the original-filename lookup of the generated resource table has an unexpected shape; check it handles a null name and update this script")
endif()

string(REPLACE "${unguarded}" "${guarded}" source "${source}")
include(${CMAKE_CURRENT_LIST_DIR}/WriteIfChanged.cmake)
kite_write_if_changed("${OUT}" "${source}")
