#pragma once

#include <optional>
#include <string>

#include "download_target.h"
#include "expected_body.h"
#include "http_download.h"
#include "process_state.h"
#include "task_record.h"
#include "written_bytes_hasher.h"

namespace update {

// What one download carries from one try to the next. Used by the download's
// thread only.
struct DownloadState {
    const std::string& szurl;
    sUpdateStruct& record;
    DownloadTarget& target;
    const DownloadReporting reporting;
    const ExpectedBody& expected;
    // Identifies the version of the file whose bytes the target holds, when the
    // server can send the rest of it (Accept-Ranges and a validator); empty when
    // a new try must start over.
    std::string validator;
    // Hashes the target's bytes while they are written, when a digest is expected.
    std::optional<WrittenBytesHasher> hasher;

    bool stopRequested() const { return record.bCancel.load() || g_bStop.load(); }

    // Whether the next request asks for the bytes after those the target holds.
    bool resumes() const { return !validator.empty() && target.size() > 0; }

    // The target's bytes are not part of the file the server sends now.
    bool restartTarget() {
        validator.clear();
        if (hasher) {
            hasher->restart();
        }
        return target.restart();
    }
};

} // namespace update
