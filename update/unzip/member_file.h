#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "member_times.h"
#include "platform/file_descriptor.h"
#include "platform/free_space.h"
#include "write_status.h"

namespace unzip {

// One regular member being written: its data goes to a temporary file in the
// folder it belongs in (an unnamed one where the file system has them), which
// commit() puts under the member's name, in one step, once the data is complete.
// Until then the file of that name, if any, stays exactly as it was; a member
// file destroyed without a commit leaves nothing behind.
class MemberFile {
public:
    // Takes over `file`, opened for writing in `folder` as `tempName` (empty: an
    // unnamed file), to become the member `path` (relative to the target folder,
    // its last component a name in `folder`). `space` must outlive this object.
    MemberFile(std::shared_ptr<const platform::FileDescriptor> folder, std::string tempName,
               std::string path, platform::FileDescriptor file, platform::FreeSpaceGuard& space);
    ~MemberFile();
    MemberFile(const MemberFile&) = delete;
    MemberFile& operator=(const MemberFile&) = delete;

    // Writes `size` bytes at byte `offset` of the member (gaps stay holes).
    // NoSpace when they would eat into the disk's reserve; nothing is written then.
    WriteStatus write(const void* data, std::size_t size, std::int64_t offset);

    // Sets the times, makes the file `size` bytes long when its data ended in a
    // hole (sparse members; nullopt leaves it as written), closes it and puts it
    // under the member's name, replacing what was there. Written, or
    // Failed/NoSpace with the temporary file removed.
    WriteStatus commit(const MemberTimes& times, std::optional<std::int64_t> size);

private:
    // An unnamed file that can be linked: under the member's name when that is
    // free, else under a temporary name (m_tempName) to be renamed over it.
    WriteStatus linkUnnamed(bool& placed);

    std::shared_ptr<const platform::FileDescriptor> m_folder;
    std::string m_tempName;
    std::string m_path; // for the debug trace
    std::string m_name; // in m_folder
    platform::FileDescriptor m_file;
    platform::FreeSpaceGuard& m_space;
    bool m_committed = false;
};

} // namespace unzip
