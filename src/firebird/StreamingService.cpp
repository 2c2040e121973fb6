#include "firebird/StreamingService.h"

#include "firebird/Error.h"

namespace fb {

void readBackupStream(
    StreamingService& service, const std::function<void(std::string_view chunk)>& sink)
{
    std::string chunk;
    while (service.readBackupChunk(chunk)) {
        try {
            sink(chunk);
        } catch (...) {
            try {
                service.detach();
            } catch (const Error&) {
                // The handle is given up all the same; the sink's failure is the one to report.
            }
            throw;
        }
    }
}

} // namespace fb
