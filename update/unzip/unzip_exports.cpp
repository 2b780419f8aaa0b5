/*
 * Implements the C exports: OnUpdateFile registers a CancelRequest and progress under its path
 * text, runs unzip::unpackArchive with a progress callback and the cancel flag, then maps the
 * result to the exported codes, while UnzipComplete and UnzipCancel act on the same path text.
 */
#include "unzip_exports.h"

#include <string>

#include "archive_unpacker.h"
#include "unpack_cancel.h"
#include "unpack_progress.h"

namespace {

int exportedResult(unzip::UnpackResult result) {
    switch (result) {
    case unzip::UnpackResult::Done:
        return kUnzipDone;
    case unzip::UnpackResult::Failed:
        return kUnzipFailed;
    case unzip::UnpackResult::Cancelled:
        return kUnzipCancelled;
    case unzip::UnpackResult::NoSpace:
        return kUnzipNoSpace;
    }
    return kUnzipFailed;
}

} // namespace

extern "C" {

int OnUpdateFile(const char* archivePath) {
    if (!archivePath) {
        return kUnzipFailed;
    }
    const std::string path(archivePath);
    const unzip::CancelRequest cancel(path);
    unzip::setProgress(path, 0.0f);
    const unzip::UnpackResult result = unzip::unpackArchive(
        path, [&path](float fraction) { unzip::setProgress(path, fraction); }, cancel.flag());
    // The progress is set to 1.0 whatever the result, so UnzipComplete reports 1.0 after a failed
    // or cancelled call too.
    unzip::setProgress(path, 1.0f);
    return exportedResult(result);
}

float UnzipComplete(const char* archivePath) {
    return archivePath ? unzip::progress(archivePath) : 0.0f;
}

void UnzipCancel(const char* archivePath) {
    if (archivePath) {
        unzip::requestCancel(archivePath);
    }
}
}
