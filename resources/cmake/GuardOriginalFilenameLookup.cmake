# Run with -DFILE=<generated BinaryData1.cpp>.
# Makes the generated getNamedResourceOriginalFilename return nullptr for a null
# name instead of handing the null pointer to strcmp. Fails the build if the
# generator's output no longer has the expected shape, so a JUCE update that
# changes it is noticed rather than silently left unguarded.

file(READ "${FILE}" source)

set(guarded "if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)")
set(unguarded "if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)")

string(FIND "${source}" "${guarded}" already)
if(already GREATER_EQUAL 0)
    return()
endif()

string(FIND "${source}" "${unguarded}" found)
if(found LESS 0)
    message(FATAL_ERROR "${FILE}: the original-filename lookup of the generated resource table has an unexpected shape; check it handles a null name and update this script")
endif()

string(REPLACE "${unguarded}" "${guarded}" source "${source}")
file(WRITE "${FILE}" "${source}")
