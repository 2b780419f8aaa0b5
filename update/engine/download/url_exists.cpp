#include <cerrno>
#include <string_view>

#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/download/curl_request.h"
#include "update/engine/download/http_download.h"
#include "update/engine/download/response_headers.h"

namespace update {
namespace {

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* headers) {
    const std::size_t length = size * count;
    // The status is all that is asked: end the request when the final response's
    // headers are in, before its body.
    const bool final =
        static_cast<ResponseHeaders*>(headers)->addLine(std::string_view(data, length));
    return final ? 0 : length;
}

std::size_t onBody(char*, std::size_t, std::size_t, void*) {
    return 0;
}

} // namespace

UrlExistence UrlExists(const std::string& url, const sUpdateStruct& task) {
    // The platform's default agent name: the program's name.
    CurlRequest request(url, task.urlBytes, program_invocation_short_name);
    ResponseHeaders headers;
    curl_easy_setopt(request.handle(), CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(request.handle(), CURLOPT_HEADERDATA, &headers);
    curl_easy_setopt(request.handle(), CURLOPT_WRITEFUNCTION, &onBody);
    const auto stopRequested = [&task] { return task.stopRequested(); };
    request.perform(stopRequested);
    if (stopRequested()) {
        return UrlExistence::Stopped;
    }
    return headers.isFinal() && headers.status() != 404 ? UrlExistence::Exists
                                                        : UrlExistence::Missing;
}

} // namespace update
