#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/download/download_target.h"
#include "update/engine/download/http_download.h"
#include "update/engine/download/range_request.h"
#include "update/engine/download/written_bytes_hasher.h"
#include "update/engine/lists/expected_body.h"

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
    // server can send the rest of it (Accept-Ranges, a validator and a length);
    // empty when a new try must start over.
    std::string validator;
    // The whole file's length, as the answer that sent the target's first bytes
    // announced it; every later part must be of a file of this length.
    std::uint64_t fileLength = 0;
    // Hashes the target's bytes while they are written, when a digest is expected.
    std::optional<WrittenBytesHasher> hasher;

    bool stopRequested() const { return record.stopRequested(); }

    // Whether the next request asks for the bytes after those the target holds.
    bool resumes() const { return !validator.empty() && target.size() > 0; }

    // The part the next request asks for; nullopt: the whole file.
    std::optional<AskedRange> nextRange() const {
        return resumes() ? std::optional(rangeToAsk(target.size(), fileLength)) : std::nullopt;
    }

    // The target's bytes are not part of the file the server sends now.
    bool restartTarget() {
        validator.clear();
        fileLength = 0;
        if (hasher) {
            hasher->restart();
        }
        return target.restart();
    }
};

} // namespace update
