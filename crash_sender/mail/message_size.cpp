#include "message_size.h"

#include <sys/stat.h>

#include "attachment_reader.h"
#include "mail_message.h"

namespace crash_mail {

std::uint64_t messageSize(std::string_view headerUnit, std::string_view textPartUnit,
                          const std::set<std::string>& attachments, std::string_view boundary) {
    // The CR LF of "\r\n.\r\n" ends the closing unit's line: it belongs to the message.
    constexpr std::uint64_t kLastLineEnd = 2;
    std::uint64_t size =
        headerUnit.size() + textPartUnit.size() + closingUnit(boundary).size() + kLastLineEnd;
    for (const auto& path : attachments) {
        size += attachmentHeaderUnit(path, boundary).size();
        struct stat entry {};
        if (::stat(path.c_str(), &entry) == 0 && entry.st_size > 0) {
            size += base64TextSize(static_cast<std::uint64_t>(entry.st_size));
        }
    }
    return size;
}

} // namespace crash_mail
