#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include "member_file.h"
#include "platform/file_descriptor.h"
#include "platform/free_space.h"
#include "write_status.h"

namespace unzip {

// The folder an archive is unpacked into, and every write into it. Paths are a
// member's normal relative path ("a/b/c", see platform::normalRelativePath).
// Every write goes through folder descriptors opened one component at a time
// without following links, so no write ever passes through a link, whatever the
// archive or an earlier one planted. Links are made only where they resolve,
// on disk, to a place inside the folder. Files get the archive's permission bits
// less set-uid, set-gid and sticky, and less the process umask; owners are never
// restored. The disk's free space is watched (platform::FreeSpaceGuard) for all
// of it. One thread uses one TargetFolder.
class TargetFolder {
public:
    // Opens `folder`; isOpen() tells whether that worked.
    explicit TargetFolder(const std::filesystem::path& folder);
    bool isOpen() const { return m_root->isOpen(); }

    // A regular member: on Written, `file` receives the temporary file its data
    // goes to (see MemberFile). Missing folders on the way are created.
    WriteStatus createFile(const std::string& path, mode_t mode, std::unique_ptr<MemberFile>& file);

    // A folder member. Its permissions and times are applied by finish(), once
    // nothing more is written into it. The empty path (the folder itself) is
    // accepted and left alone.
    WriteStatus createFolder(const std::string& path, mode_t mode, const MemberTimes& times);

    // A symbolic link member, `target` its text, refused when the text climbs out
    // of the folder or the link resolves to a place outside it.
    WriteStatus createSymlink(const std::string& path, const std::string& target);

    // A hard link member to `existing`, a regular file or link already inside the
    // folder. A hard link to a link is a link at a new place, checked there.
    WriteStatus createHardLink(const std::string& path, const std::string& existing);

    // Checks every link made through this object again, since one may lead out
    // only through a link made after it, and removes those that do; then applies
    // the folders' permissions and times. True when no link had to be removed
    // and every folder took its permissions and times.
    bool finish();

private:
    struct FolderFixup {
        std::string path;
        mode_t mode;
        MemberTimes times;
    };

    // The folder holding `path`'s last component, opened beneath the root
    // without following links; missing folders are created when `create` is set.
    WriteStatus openParent(const std::string& path, bool create,
                           std::shared_ptr<const platform::FileDescriptor>& folder);
    // Renames the link `tempName` (in `folder`) to `path` when it resolves
    // inside; otherwise removes it.
    WriteStatus placeLink(const platform::FileDescriptor& folder, const std::string& tempName,
                          const std::string& path);
    // Removes the link at `path` if it now leads out; true when it did not.
    bool recheckLink(const std::string& path);
    bool applyFixup(const FolderFixup& fixup);

    std::filesystem::path m_rootPath;
    std::shared_ptr<const platform::FileDescriptor> m_root;
    mode_t m_umask;
    platform::FreeSpaceGuard m_space;
    // The folder of the last member: archives hold runs of members in one folder.
    std::string m_cachedParentPath;
    std::shared_ptr<const platform::FileDescriptor> m_cachedParent;
    std::vector<FolderFixup> m_fixups;
    std::vector<std::string> m_links; // every link made, by path
};

} // namespace unzip
