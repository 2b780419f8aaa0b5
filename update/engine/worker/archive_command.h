#pragma once

#include <string>

namespace update {

struct sUpdateStruct;

// The DEC command: unpacks the archive at `archivePath` (a full path inside
// Update's directory, already checked) into the current directory, Update's
// directory, through the unpacking library loaded by name, polling its progress
// into the task's row. Only a regular file is handed to the library. When the
// task is cancelled while the library works, the library is asked to stop
// (libraries without "UnzipCancel" are waited for). Only an archive unpacked
// completely marks the task unpacked and is deleted. `listName` is the entry's
// destfile, for messages. 0 to go on; -1 after its message (library or function
// missing, not a file, unpacking failed, disk too full) or, without one, on
// cancellation.
int unpackArchiveEntry(const std::string& archivePath, const std::string& listName,
                       sUpdateStruct& record);

} // namespace update
